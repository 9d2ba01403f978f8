/*
 * Brings a database file to the current layout by running one SQL script for the base tables and
 * then handing over to AddDerived. A failing step returns at once, so AddDerived runs only after
 * the whole script has succeeded, and the report is filled in only on success.
 */
#include "infrastructure/db/migrate.hpp"

#include "base/context.hpp"
#include "infrastructure/db/derived_schema.hpp"

namespace mavrel::infrastructure::db {

// SQLite treats NULLs as distinct in a UNIQUE constraint, so two categories without a parent may
// share name and type.
const std::string_view kSchema = R"(
CREATE TABLE IF NOT EXISTS categories (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    name        TEXT    NOT NULL,
    type        TEXT    NOT NULL CHECK (type IN ('income','expense')),
    parent_id   INTEGER REFERENCES categories(id),
    sort_order  INTEGER NOT NULL DEFAULT 0,
    icon        TEXT,
    created_at  TEXT    NOT NULL,
    updated_at  TEXT    NOT NULL,
    UNIQUE (name, type, parent_id)
);

CREATE TABLE IF NOT EXISTS transactions (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    type        TEXT    NOT NULL CHECK (type IN ('income','expense')),
    amount      INTEGER NOT NULL,
    category_id INTEGER NOT NULL REFERENCES categories(id),
    note        TEXT,
    happened_at TEXT    NOT NULL,
    created_at  TEXT    NOT NULL,
    updated_at  TEXT    NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_txn_happened ON transactions(happened_at);
CREATE INDEX IF NOT EXISTS idx_txn_category ON transactions(category_id);

CREATE TABLE IF NOT EXISTS settings (
    key   TEXT PRIMARY KEY,
    value TEXT
);
)";

namespace {

constexpr std::string_view kHasEntriesTable =
    "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='transactions'";

}  // namespace

base::Error Migrate(Database& db, MigrateReport* report) {
  const base::Context ctx;
  int64_t had_entries_table = 0;
  // Counted before kSchema runs, since afterwards the table exists in a new file too.
  if (base::Error err = db.QueryRow(ctx, kHasEntriesTable).Scan(had_entries_table)) return err;
  if (auto done = db.Exec(ctx, kSchema); !done) return done.error();
  auto added = AddDerived(db);
  if (!added) return added.error();
  // In a new file the count is 0, so the flag is false even though objects were added. It is
  // assigned either way, which clears an old true.
  if (report != nullptr) report->upgraded = *added && had_entries_table > 0;
  return {};
}

}  // namespace mavrel::infrastructure::db
