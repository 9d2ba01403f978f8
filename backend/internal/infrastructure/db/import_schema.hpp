#pragma once

#include <string_view>

namespace mavrel::infrastructure::db {

// Ninth version: what a file said of each entry an import wrote (data, kept
// on a restore), and the trigger that lets it go with its entry whoever
// deletes the entry.
inline constexpr std::string_view kImportOrigins = R"(
CREATE TABLE IF NOT EXISTS import_origins (
    txn_id        INTEGER PRIMARY KEY,
    layout        TEXT    NOT NULL,
    counterparty  TEXT    NOT NULL DEFAULT '',
    item          TEXT    NOT NULL DEFAULT '',
    payment       TEXT    NOT NULL DEFAULT '',
    order_no      TEXT    NOT NULL DEFAULT '',
    bill_category TEXT    NOT NULL DEFAULT ''
);

CREATE TRIGGER IF NOT EXISTS import_origins_txn_delete AFTER DELETE ON transactions BEGIN
  DELETE FROM import_origins WHERE txn_id = OLD.id;
END;
)";

// Tenth version: the import rules (data, kept on a restore), tried by
// position; and the count of changes to them, the version a preview names.
inline constexpr std::string_view kRules = R"(
CREATE TABLE IF NOT EXISTS rules (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    position    INTEGER NOT NULL,
    field       TEXT    NOT NULL,
    op          TEXT    NOT NULL,
    text        TEXT    NOT NULL,
    type        TEXT,
    min_amount  INTEGER,
    max_amount  INTEGER,
    layout      TEXT,
    category_id INTEGER,
    account_id  INTEGER,
    ignore      INTEGER NOT NULL DEFAULT 0
);
)";
inline constexpr std::string_view kBuildRuleChanges =
    "INSERT OR IGNORE INTO rule_changes(id, changes) VALUES (1, 0);";

// The transfers an import wrote, by the row of the file each came from
// (data, kept on a restore): an import of the same file again writes none
// twice. A transfer deleted since no longer counts: lookups join the
// transfers.
inline constexpr std::string_view kImportTransfers = R"(
CREATE TABLE IF NOT EXISTS import_transfers (
    transfer_id INTEGER PRIMARY KEY,
    layout      TEXT    NOT NULL,
    row_key     TEXT    NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_import_transfers_row ON import_transfers(layout, row_key);
)";

}  // namespace mavrel::infrastructure::db
