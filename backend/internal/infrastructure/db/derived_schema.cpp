#include "infrastructure/db/derived_schema.hpp"

#include <fmt/format.h>

namespace mavrel::infrastructure::db {
namespace {

// The derived objects: totals per month and per day (keyed by the first 7
// and 10 characters of happened_at, with category id and type), the indexes
// of the range reads, and the note index. Triggers on transactions keep them
// right whoever writes the file. A totals row whose entries drop to 0 goes.
constexpr std::string_view kDerivedSchema = R"(
CREATE TABLE IF NOT EXISTS txn_month_totals (
    month       TEXT    NOT NULL,
    category_id INTEGER NOT NULL,
    type        TEXT    NOT NULL,
    amount      INTEGER NOT NULL,
    entries     INTEGER NOT NULL,
    PRIMARY KEY (month, category_id, type)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS txn_day_totals (
    month       TEXT    NOT NULL,
    day         TEXT    NOT NULL,
    category_id INTEGER NOT NULL,
    type        TEXT    NOT NULL,
    amount      INTEGER NOT NULL,
    entries     INTEGER NOT NULL,
    PRIMARY KEY (month, day, category_id, type)
) WITHOUT ROWID;

CREATE INDEX IF NOT EXISTS idx_txn_range ON transactions(happened_at, type, amount, category_id);
CREATE INDEX IF NOT EXISTS idx_txn_category_happened ON transactions(category_id, happened_at);

CREATE VIRTUAL TABLE IF NOT EXISTS txn_note_search USING fts5(
    note, content='transactions', content_rowid='id', tokenize='trigram');

CREATE TRIGGER IF NOT EXISTS txn_totals_insert AFTER INSERT ON transactions BEGIN
  INSERT INTO txn_month_totals(month, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), NEW.category_id, NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
  INSERT INTO txn_day_totals(month, day, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), substr(NEW.happened_at, 1, 10), NEW.category_id,
            NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
END;

CREATE TRIGGER IF NOT EXISTS txn_totals_delete AFTER DELETE ON transactions BEGIN
  UPDATE txn_month_totals SET amount = amount - OLD.amount, entries = entries - 1
    WHERE month = substr(OLD.happened_at, 1, 7) AND category_id = OLD.category_id
      AND type = OLD.type;
  DELETE FROM txn_month_totals
    WHERE month = substr(OLD.happened_at, 1, 7) AND category_id = OLD.category_id
      AND type = OLD.type AND entries = 0;
  UPDATE txn_day_totals SET amount = amount - OLD.amount, entries = entries - 1
    WHERE month = substr(OLD.happened_at, 1, 7) AND day = substr(OLD.happened_at, 1, 10)
      AND category_id = OLD.category_id AND type = OLD.type;
  DELETE FROM txn_day_totals
    WHERE month = substr(OLD.happened_at, 1, 7) AND day = substr(OLD.happened_at, 1, 10)
      AND category_id = OLD.category_id AND type = OLD.type AND entries = 0;
END;

CREATE TRIGGER IF NOT EXISTS txn_totals_update AFTER UPDATE OF happened_at, amount, category_id, type
ON transactions
WHEN OLD.happened_at IS NOT NEW.happened_at OR OLD.amount IS NOT NEW.amount
  OR OLD.category_id IS NOT NEW.category_id OR OLD.type IS NOT NEW.type
BEGIN
  UPDATE txn_month_totals SET amount = amount - OLD.amount, entries = entries - 1
    WHERE month = substr(OLD.happened_at, 1, 7) AND category_id = OLD.category_id
      AND type = OLD.type;
  DELETE FROM txn_month_totals
    WHERE month = substr(OLD.happened_at, 1, 7) AND category_id = OLD.category_id
      AND type = OLD.type AND entries = 0;
  UPDATE txn_day_totals SET amount = amount - OLD.amount, entries = entries - 1
    WHERE month = substr(OLD.happened_at, 1, 7) AND day = substr(OLD.happened_at, 1, 10)
      AND category_id = OLD.category_id AND type = OLD.type;
  DELETE FROM txn_day_totals
    WHERE month = substr(OLD.happened_at, 1, 7) AND day = substr(OLD.happened_at, 1, 10)
      AND category_id = OLD.category_id AND type = OLD.type AND entries = 0;
  INSERT INTO txn_month_totals(month, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), NEW.category_id, NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
  INSERT INTO txn_day_totals(month, day, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), substr(NEW.happened_at, 1, 10), NEW.category_id,
            NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
END;

CREATE TRIGGER IF NOT EXISTS txn_note_search_insert AFTER INSERT ON transactions BEGIN
  INSERT INTO txn_note_search(rowid, note) VALUES (NEW.id, NEW.note);
END;

CREATE TRIGGER IF NOT EXISTS txn_note_search_delete AFTER DELETE ON transactions BEGIN
  INSERT INTO txn_note_search(txn_note_search, rowid, note) VALUES ('delete', OLD.id, OLD.note);
END;

CREATE TRIGGER IF NOT EXISTS txn_note_search_update AFTER UPDATE OF id, note ON transactions
WHEN OLD.id IS NOT NEW.id OR OLD.note IS NOT NEW.note
BEGIN
  INSERT INTO txn_note_search(txn_note_search, rowid, note) VALUES ('delete', OLD.id, OLD.note);
  INSERT INTO txn_note_search(rowid, note) VALUES (NEW.id, NEW.note);
END;
)";

// Fills the derived objects from the rows present.
constexpr std::string_view kBuildDerived = R"(
INSERT INTO txn_day_totals(month, day, category_id, type, amount, entries)
  SELECT substr(happened_at, 1, 7), substr(happened_at, 1, 10), category_id, type, SUM(amount),
         COUNT(*) FROM transactions GROUP BY 1, 2, 3, 4;
INSERT INTO txn_month_totals(month, category_id, type, amount, entries)
  SELECT month, category_id, type, SUM(amount), SUM(entries) FROM txn_day_totals GROUP BY 1, 2, 3;
INSERT INTO txn_note_search(txn_note_search) VALUES ('rebuild');
)";

// The user_version of a file that holds the derived objects.
constexpr int kDerivedVersion = 1;

}  // namespace

base::Result<bool> AddDerived(Database& db) {
  const base::Context ctx;
  int64_t version = 0;
  if (base::Error err = db.QueryRow(ctx, "PRAGMA user_version").Scan(version)) {
    return base::Fail(err);
  }
  if (version >= kDerivedVersion) return false;
  const std::string build = fmt::format("BEGIN IMMEDIATE;{}{}PRAGMA user_version={};COMMIT;",
                                        kDerivedSchema, kBuildDerived, kDerivedVersion);
  if (auto done = db.Exec(ctx, build); !done) {
    (void)db.Exec(ctx, "ROLLBACK");
    return base::Fail(done.error());
  }
  return true;
}

}  // namespace mavrel::infrastructure::db
