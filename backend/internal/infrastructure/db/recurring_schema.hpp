#pragma once

#include <string_view>

namespace mavrel::infrastructure::db {

// The recurring rules and what became of each of their dates. Both hold the
// person's data: a restore keeps them, and running this again over a file
// that has them changes nothing. The key (rule_id, date) is what keeps a
// catch-up cut short by a crash from writing a date twice: the entries of a
// rule's catch-up and their rows here are committed together. An entry's id
// stays in txn_id after the entry is deleted, so the date is not written
// again. AUTOINCREMENT keeps a deleted rule's id from coming back.
inline constexpr std::string_view kRecurringTables = R"(
CREATE TABLE IF NOT EXISTS recurring_rules (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    type        TEXT    NOT NULL,
    amount      INTEGER NOT NULL,
    category_id INTEGER NOT NULL,
    account_id  INTEGER,
    note        TEXT    NOT NULL,
    start_date  TEXT    NOT NULL,
    every       INTEGER NOT NULL,
    unit        TEXT    NOT NULL,
    end_date    TEXT,
    count       INTEGER,
    mode        TEXT    NOT NULL,
    time_of_day TEXT    NOT NULL,
    created_at  TEXT    NOT NULL,
    updated_at  TEXT    NOT NULL
);

CREATE TABLE IF NOT EXISTS recurring_occurrences (
    rule_id INTEGER NOT NULL REFERENCES recurring_rules(id) ON DELETE CASCADE,
    date    TEXT    NOT NULL,
    state   TEXT    NOT NULL CHECK (state IN ('written', 'skipped', 'pending')),
    txn_id  INTEGER,
    PRIMARY KEY (rule_id, date)
) WITHOUT ROWID;

CREATE INDEX IF NOT EXISTS idx_recurring_pending
    ON recurring_occurrences(date, rule_id) WHERE state = 'pending';
)";

}  // namespace mavrel::infrastructure::db
