#include "infrastructure/db/migrate.hpp"

#include "base/context.hpp"

namespace mavrel::infrastructure::db {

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

base::Error Migrate(Database& db) {
  auto done = db.Exec(base::Context(), kSchema);
  return done ? base::Error() : done.error();
}

}  // namespace mavrel::infrastructure::db
