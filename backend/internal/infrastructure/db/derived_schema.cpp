#include "infrastructure/db/derived_schema.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "infrastructure/db/account_schema.hpp"
#include "infrastructure/db/budget_schema.hpp"
#include "infrastructure/db/import_schema.hpp"
#include "infrastructure/db/recurring_schema.hpp"

namespace mavrel::infrastructure::db {
namespace {

// What a set of triggers on transactions does: the work for an entry that
// leaves (OLD: a delete, or an update's old row) and for one that arrives
// (NEW: an insert, or an update's new row). An update does both, and only
// when one of the columns the derived objects read changed.
struct TriggerWork {
  std::string_view name;     // of the three triggers: name_insert, name_delete, name_update
  std::string_view columns;  // the columns an update must change to matter
  std::string_view leave;
  std::string_view arrive;
};

// First version: totals per month and per day (keyed by the first 7 and 10
// characters of happened_at, with category id and type), the indexes of the
// range reads, and the note index. A totals row whose entries drop to 0
// goes.
constexpr std::string_view kDerivedTables = R"(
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
)";

constexpr TriggerWork kPeriodTotals = {
    .name = "txn_totals",
    .columns = "happened_at, amount, category_id, type",
    .leave = R"(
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
      AND category_id = OLD.category_id AND type = OLD.type AND entries = 0;)",
    .arrive = R"(
  INSERT INTO txn_month_totals(month, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), NEW.category_id, NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
  INSERT INTO txn_day_totals(month, day, category_id, type, amount, entries)
    VALUES (substr(NEW.happened_at, 1, 7), substr(NEW.happened_at, 1, 10), NEW.category_id,
            NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;)",
};

constexpr TriggerWork kNoteSearch = {
    .name = "txn_note_search",
    .columns = "id, note",
    .leave = R"(
  INSERT INTO txn_note_search(txn_note_search, rowid, note) VALUES ('delete', OLD.id, OLD.note);)",
    .arrive = R"(
  INSERT INTO txn_note_search(rowid, note) VALUES (NEW.id, NEW.note);)",
};

// Fills the first version's objects from the rows present. The day totals
// are added up entry by entry in the order of idx_txn_range (by time, and
// the index holds every column read): each entry lands on the row the last
// one touched or the next, which costs half of sorting a million entries
// for a GROUP BY.
constexpr std::string_view kBuildDerived = R"(
INSERT INTO txn_day_totals(month, day, category_id, type, amount, entries)
  SELECT substr(happened_at, 1, 7), substr(happened_at, 1, 10), category_id, type, amount, 1
    FROM transactions INDEXED BY idx_txn_range WHERE true ORDER BY happened_at
  ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
INSERT INTO txn_month_totals(month, category_id, type, amount, entries)
  SELECT month, category_id, type, SUM(amount), SUM(entries) FROM txn_day_totals GROUP BY 1, 2, 3;
INSERT INTO txn_note_search(txn_note_search) VALUES ('rebuild');
)";

// Second version: the all-time totals per category and type, and each
// category's newest entry (the largest happened_at, then id), which orders
// the per-category totals. When a category's newest entry leaves, the next
// one is looked up (one seek in idx_txn_category_happened); the lookup takes
// its one row before asking whether it is needed, since the other order
// walks the whole category on every change that leaves the newest in place.
constexpr std::string_view kAllTimeTables = R"(
CREATE TABLE IF NOT EXISTS txn_totals (
    category_id INTEGER NOT NULL,
    type        TEXT    NOT NULL,
    amount      INTEGER NOT NULL,
    entries     INTEGER NOT NULL,
    PRIMARY KEY (category_id, type)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS txn_category_newest (
    category_id INTEGER PRIMARY KEY,
    happened_at TEXT    NOT NULL,
    id          INTEGER NOT NULL
);
)";

constexpr TriggerWork kAllTime = {
    .name = "txn_all_time",
    .columns = "id, happened_at, amount, category_id, type",
    .leave = R"(
  UPDATE txn_totals SET amount = amount - OLD.amount, entries = entries - 1
    WHERE category_id = OLD.category_id AND type = OLD.type;
  DELETE FROM txn_totals
    WHERE category_id = OLD.category_id AND type = OLD.type AND entries = 0;
  DELETE FROM txn_category_newest WHERE category_id = OLD.category_id AND id = OLD.id;
  INSERT INTO txn_category_newest(category_id, happened_at, id)
    SELECT category_id, happened_at, id FROM (
      SELECT category_id, happened_at, id FROM transactions WHERE category_id = OLD.category_id
      ORDER BY happened_at DESC, id DESC LIMIT 1)
    WHERE NOT EXISTS (SELECT 1 FROM txn_category_newest WHERE category_id = OLD.category_id);)",
    .arrive = R"(
  INSERT INTO txn_totals(category_id, type, amount, entries)
    VALUES (NEW.category_id, NEW.type, NEW.amount, 1)
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount, entries = entries + 1;
  INSERT INTO txn_category_newest(category_id, happened_at, id)
    VALUES (NEW.category_id, NEW.happened_at, NEW.id)
    ON CONFLICT DO UPDATE SET happened_at = excluded.happened_at, id = excluded.id
    WHERE excluded.happened_at > happened_at
       OR (excluded.happened_at = happened_at AND excluded.id > id);)",
};

constexpr std::string_view kBuildAllTime = R"(
INSERT INTO txn_totals(category_id, type, amount, entries)
  SELECT category_id, type, SUM(amount), SUM(entries) FROM txn_month_totals GROUP BY 1, 2;
INSERT INTO txn_category_newest(category_id, happened_at, id)
  SELECT t.category_id, t.happened_at, t.id
  FROM (SELECT DISTINCT category_id FROM txn_totals) AS c
  JOIN transactions AS t ON t.id = (SELECT id FROM transactions WHERE category_id = c.category_id
                                    ORDER BY happened_at DESC, id DESC LIMIT 1);
)";

// A one-row table counting the changes to `table`, bumped by triggers, so
// that whatever is kept in memory from it knows when it is stale, whoever
// wrote the change.
std::string ChangeCount(std::string_view counter, std::string_view table) {
  return fmt::format(R"(
CREATE TABLE IF NOT EXISTS {0} (
    id      INTEGER PRIMARY KEY CHECK (id = 1),
    changes INTEGER NOT NULL
);

CREATE TRIGGER IF NOT EXISTS {0}_insert AFTER INSERT ON {1} BEGIN
  UPDATE {0} SET changes = changes + 1;
END;

CREATE TRIGGER IF NOT EXISTS {0}_update AFTER UPDATE ON {1} BEGIN
  UPDATE {0} SET changes = changes + 1;
END;

CREATE TRIGGER IF NOT EXISTS {0}_delete AFTER DELETE ON {1} BEGIN
  UPDATE {0} SET changes = changes + 1;
END;
)",
                     counter, table);
}

// Third version: the count of changes to categories (a list kept in
// memory); fourth: to transactions (answers kept in memory).
constexpr std::string_view kBuildCategoryChanges =
    "INSERT INTO category_changes(id, changes) VALUES (1, 0);";
constexpr std::string_view kBuildTxnChanges = "INSERT INTO txn_changes(id, changes) VALUES (1, 0);";

// Drops the triggers that do `work`, so that a later version can write them
// anew.
std::string DropTriggers(const TriggerWork& work) {
  return fmt::format(
      "\nDROP TRIGGER IF EXISTS {0}_insert;DROP TRIGGER IF EXISTS {0}_delete;"
      "DROP TRIGGER IF EXISTS {0}_update;\n",
      work.name);
}

// The insert, delete and update triggers on transactions that do `work`.
std::string Triggers(const TriggerWork& work) {
  std::vector<std::string> changed;
  for (std::string_view rest = work.columns; !rest.empty();) {
    const size_t comma = rest.find(", ");
    changed.push_back(fmt::format("OLD.{0} IS NOT NEW.{0}", rest.substr(0, comma)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  return fmt::format(
      "\nCREATE TRIGGER IF NOT EXISTS {0}_insert AFTER INSERT ON transactions BEGIN{3}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_delete AFTER DELETE ON transactions BEGIN{2}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_update AFTER UPDATE OF {1} ON transactions\n"
      "WHEN {4}\nBEGIN{2}{3}\nEND;\n",
      work.name, work.columns, work.leave, work.arrive, fmt::join(changed, " OR "));
}

// Each version's objects and how they are first filled; a file's
// user_version says how many it holds.
struct DerivedStep {
  std::string schema;
  std::string_view build;
};

std::vector<DerivedStep> DerivedSteps() {
  AccountStep accounts = AccountSchemaStep();
  AccountStep counts = AccountCountsStep();
  return {
      {std::string(kDerivedTables) + Triggers(kPeriodTotals) + Triggers(kNoteSearch),
       kBuildDerived},
      {std::string(kAllTimeTables) + Triggers(kAllTime), kBuildAllTime},
      {ChangeCount("category_changes", "categories"), kBuildCategoryChanges},
      {ChangeCount("txn_changes", "transactions"), kBuildTxnChanges},
      // Fifth: the all-time triggers' faster lookup of a category's newest.
      {DropTriggers(kAllTime) + Triggers(kAllTime), ""},
      {std::string(kBudgetSettings), ""},
      {std::move(accounts.schema), accounts.build},
      {std::string(kRecurringTables), ""},
      {std::string(kImportOrigins), ""},
      {std::string(kRules) + ChangeCount("rule_changes", "rules"), kBuildRuleChanges},
      {std::string(kImportTransfers), ""},
      {std::move(counts.schema), counts.build},
  };
}

// Every derived object by name, triggers first: dropping them leaves the
// tables of kSchema alone, as a file of the first schema holds them.
std::string DropStatements() {
  std::string drop = DropAccountDerived();
  for (const std::string_view name :
       {kPeriodTotals.name, kNoteSearch.name, kAllTime.name, std::string_view("category_changes"),
        std::string_view("txn_changes"), std::string_view("rule_changes")}) {
    for (const std::string_view event : {"insert", "delete", "update"}) {
      drop += fmt::format("DROP TRIGGER IF EXISTS {}_{};", name, event);
    }
  }
  for (const std::string_view table :
       {"txn_month_totals", "txn_day_totals", "txn_note_search", "txn_totals",
        "txn_category_newest", "category_changes", "txn_changes", "rule_changes"}) {
    drop += fmt::format("DROP TABLE IF EXISTS {};", table);
  }
  return drop +
         "DROP INDEX IF EXISTS idx_txn_range;DROP INDEX IF EXISTS idx_txn_category_happened;"
         "DROP TRIGGER IF EXISTS import_origins_txn_delete;";
}

}  // namespace

int64_t LatestDerivedVersion() { return static_cast<int64_t>(DerivedSteps().size()); }

base::Error DropDerived(Database& db) {
  const std::string drop = "BEGIN IMMEDIATE;" + DropStatements() + "PRAGMA user_version=0;COMMIT;";
  if (auto done = db.Exec(base::Context(), drop); !done) {
    (void)db.Exec(base::Context(), "ROLLBACK");
    return done.error();
  }
  return {};
}

base::Result<bool> AddDerived(Database& db) {
  const base::Context ctx;
  int64_t version = 0;
  if (base::Error err = db.QueryRow(ctx, "PRAGMA user_version").Scan(version)) {
    return base::Fail(err);
  }
  const std::vector<DerivedStep> steps = DerivedSteps();
  const int64_t latest = LatestDerivedVersion();
  if (version >= latest) return false;
  std::string build = "BEGIN IMMEDIATE;";
  for (int64_t step = std::max<int64_t>(version, 0); step < latest; ++step) {
    build += steps[step].schema;
    build += steps[step].build;
  }
  build += fmt::format("PRAGMA user_version={};COMMIT;", latest);
  if (auto done = db.Exec(ctx, build); !done) {
    (void)db.Exec(ctx, "ROLLBACK");
    return base::Fail(done.error());
  }
  return true;
}

}  // namespace mavrel::infrastructure::db
