#include "infrastructure/db/account_schema.hpp"

#include <fmt/format.h>

#include <initializer_list>

namespace mavrel::infrastructure::db {
namespace {

// The person's accounts, an entry's account (a side table: the entries'
// own table keeps its first form), the transfers between two accounts and
// the balance adjustments. These hold data: a rebuild of the derived
// objects never drops them.
constexpr std::string_view kAccountTables = R"(
CREATE TABLE IF NOT EXISTS accounts (
    id              INTEGER PRIMARY KEY AUTOINCREMENT,
    name            TEXT    NOT NULL UNIQUE,
    kind            TEXT    NOT NULL CHECK (kind IN ('cash','bank','credit','ewallet','other')),
    opening_balance INTEGER NOT NULL DEFAULT 0,
    credit_limit    INTEGER,
    statement_day   INTEGER,
    due_day         INTEGER,
    sort_order      INTEGER NOT NULL DEFAULT 0,
    archived        INTEGER NOT NULL DEFAULT 0,
    created_at      TEXT    NOT NULL,
    updated_at      TEXT    NOT NULL
);

CREATE TABLE IF NOT EXISTS entry_accounts (
    transaction_id INTEGER PRIMARY KEY REFERENCES transactions(id),
    account_id     INTEGER NOT NULL REFERENCES accounts(id)
);
CREATE INDEX IF NOT EXISTS idx_entry_accounts_account ON entry_accounts(account_id);

CREATE TABLE IF NOT EXISTS transfers (
    id                 INTEGER PRIMARY KEY AUTOINCREMENT,
    from_account_id    INTEGER NOT NULL REFERENCES accounts(id),
    to_account_id      INTEGER NOT NULL REFERENCES accounts(id),
    amount             INTEGER NOT NULL,
    fee_transaction_id INTEGER REFERENCES transactions(id),
    note               TEXT,
    happened_at        TEXT    NOT NULL,
    created_at         TEXT    NOT NULL,
    updated_at         TEXT    NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_transfers_happened ON transfers(happened_at);
CREATE INDEX IF NOT EXISTS idx_transfers_from ON transfers(from_account_id, happened_at);
CREATE INDEX IF NOT EXISTS idx_transfers_to ON transfers(to_account_id, happened_at);
CREATE INDEX IF NOT EXISTS idx_transfers_fee ON transfers(fee_transaction_id);

CREATE TABLE IF NOT EXISTS account_adjustments (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id  INTEGER NOT NULL REFERENCES accounts(id),
    amount      INTEGER NOT NULL,
    happened_at TEXT    NOT NULL,
    created_at  TEXT    NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_adjustments_account ON account_adjustments(account_id, happened_at);
)";

// The balance moves per account and day, and per account and month (keyed
// by the first 10 and 7 characters of happened_at): signed fen, income and
// transfers in and adjustments up, expense and transfers out down.
constexpr std::string_view kTotalsTables = R"(
CREATE TABLE IF NOT EXISTS account_day_totals (
    account_id INTEGER NOT NULL,
    day        TEXT    NOT NULL,
    amount     INTEGER NOT NULL,
    PRIMARY KEY (account_id, day)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS account_month_totals (
    account_id INTEGER NOT NULL,
    month      TEXT    NOT NULL,
    amount     INTEGER NOT NULL,
    PRIMARY KEY (account_id, month)
) WITHOUT ROWID;
)";

// The moves of one row: a SELECT of (account_id, at, delta) over NEW or OLD.
constexpr std::string_view kEntryMoves =
    "SELECT a.account_id AS account_id, {0}.happened_at AS at, "
    "CASE {0}.type WHEN 'income' THEN {0}.amount ELSE -{0}.amount END AS delta "
    "FROM entry_accounts AS a WHERE a.transaction_id = {0}.id";
constexpr std::string_view kSideMoves =
    "SELECT {0}.account_id AS account_id, t.happened_at AS at, "
    "CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END AS delta "
    "FROM transactions AS t WHERE t.id = {0}.transaction_id";
constexpr std::string_view kTransferMoves =
    "SELECT {0}.from_account_id AS account_id, {0}.happened_at AS at, -{0}.amount AS delta "
    "UNION ALL SELECT {0}.to_account_id, {0}.happened_at, {0}.amount";
constexpr std::string_view kAdjustmentMoves =
    "SELECT {0}.account_id AS account_id, {0}.happened_at AS at, {0}.amount AS delta";

// Adds (sign "+") or takes back (sign "-") the moves of `moves` (over
// `row`: NEW or OLD) to the day and month totals.
std::string Apply(std::string_view moves, std::string_view row, std::string_view sign) {
  const std::string select = fmt::format(fmt::runtime(moves), row);
  return fmt::format(R"(
  INSERT INTO account_day_totals(account_id, day, amount)
    SELECT account_id, substr(at, 1, 10), {1}delta FROM ({0}) WHERE true
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount;
  INSERT INTO account_month_totals(account_id, month, amount)
    SELECT account_id, substr(at, 1, 7), {1}delta FROM ({0}) WHERE true
    ON CONFLICT DO UPDATE SET amount = amount + excluded.amount;)",
                     select, sign);
}

// An entry that goes takes its side row with it, after its moves were taken
// back (the side row's own trigger then finds no entry and moves nothing),
// and a transfer's link to it as its fee.
constexpr std::string_view kEntryGone = R"(
  DELETE FROM entry_accounts WHERE transaction_id = OLD.id;
  UPDATE transfers SET fee_transaction_id = NULL WHERE fee_transaction_id = OLD.id;)";

// What moves a balance: the table, its moves, the columns an update must
// change to matter, and what else its delete does.
struct Mover {
  std::string_view table;
  std::string_view trigger;
  std::string_view moves;
  std::string_view columns;
  std::string_view after_delete;
};

constexpr Mover kMovers[] = {
    {"transactions", "account_entry_totals", kEntryMoves, "type, amount, happened_at", kEntryGone},
    {"entry_accounts", "account_side_totals", kSideMoves, "transaction_id, account_id", ""},
    {"transfers", "account_transfer_totals", kTransferMoves,
     "from_account_id, to_account_id, amount, happened_at", ""},
    {"account_adjustments", "account_adjustment_totals", kAdjustmentMoves,
     "account_id, amount, happened_at", ""},
};

// "OLD.a IS NOT NEW.a OR …" over `columns` ("a, b, …").
std::string AnyChanged(std::string_view columns) {
  std::string changed;
  for (std::string_view rest = columns; !rest.empty();) {
    const size_t comma = rest.find(", ");
    if (!changed.empty()) changed += " OR ";
    changed += fmt::format("OLD.{0} IS NOT NEW.{0}", rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  return changed;
}

std::string TotalsTriggers(const Mover& m) {
  return fmt::format(
      "\nCREATE TRIGGER IF NOT EXISTS {0}_insert AFTER INSERT ON {1} BEGIN{2}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_delete AFTER DELETE ON {1} BEGIN{3}{6}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_update AFTER UPDATE OF {4} ON {1}\nWHEN {5}\n"
      "BEGIN{3}{2}\nEND;\n",
      m.trigger, m.table, Apply(m.moves, "NEW", "+"), Apply(m.moves, "OLD", "-"), m.columns,
      AnyChanged(m.columns), m.after_delete);
}

// A change of an entry's account changes what a listing filtered by
// account holds: the count the kept answers go by moves with it.
constexpr std::string_view kSideChanges = R"(
CREATE TRIGGER IF NOT EXISTS entry_accounts_changes_insert AFTER INSERT ON entry_accounts BEGIN
  UPDATE txn_changes SET changes = changes + 1;
END;
CREATE TRIGGER IF NOT EXISTS entry_accounts_changes_update AFTER UPDATE ON entry_accounts BEGIN
  UPDATE txn_changes SET changes = changes + 1;
END;
CREATE TRIGGER IF NOT EXISTS entry_accounts_changes_delete AFTER DELETE ON entry_accounts BEGIN
  UPDATE txn_changes SET changes = changes + 1;
END;
)";

// Fills the totals from the rows; the tables are emptied first, so the
// build may run again over totals that survived.
constexpr std::string_view kBuildTotals = R"(
DELETE FROM account_day_totals;
DELETE FROM account_month_totals;
INSERT INTO account_day_totals(account_id, day, amount)
  SELECT account_id, substr(at, 1, 10), SUM(delta) FROM (
    SELECT a.account_id AS account_id, t.happened_at AS at,
           CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END AS delta
      FROM entry_accounts AS a JOIN transactions AS t ON t.id = a.transaction_id
    UNION ALL SELECT from_account_id, happened_at, -amount FROM transfers
    UNION ALL SELECT to_account_id, happened_at, amount FROM transfers
    UNION ALL SELECT account_id, happened_at, amount FROM account_adjustments)
  GROUP BY 1, 2;
INSERT INTO account_month_totals(account_id, month, amount)
  SELECT account_id, substr(day, 1, 7), SUM(amount) FROM account_day_totals GROUP BY 1, 2;
)";

// How many entries and transfers each account holds, so that a page of
// either, filtered by the account alone, counts its total with one seek.
// A transfer from an account to itself counts once, as the listing finds it
// once.
constexpr std::string_view kCountsTable = R"(
CREATE TABLE IF NOT EXISTS account_counts (
    account_id INTEGER PRIMARY KEY,
    entries    INTEGER NOT NULL,
    transfers  INTEGER NOT NULL
);
)";

// Adds (sign "+") or takes back (sign "-") a row of `row` (NEW or OLD).
std::string CountEntry(std::string_view row, std::string_view sign) {
  return fmt::format(R"(
  INSERT INTO account_counts(account_id, entries, transfers) VALUES ({0}.account_id, {1}1, 0)
    ON CONFLICT DO UPDATE SET entries = entries + excluded.entries;)",
                     row, sign);
}

std::string CountTransfer(std::string_view row, std::string_view sign) {
  return fmt::format(R"(
  INSERT INTO account_counts(account_id, entries, transfers)
    SELECT {0}.from_account_id, 0, {1}1
    UNION ALL SELECT {0}.to_account_id, 0, {1}1 WHERE {0}.to_account_id IS NOT {0}.from_account_id
    ON CONFLICT DO UPDATE SET transfers = transfers + excluded.transfers;)",
                     row, sign);
}

struct Counted {
  std::string_view table;
  std::string_view trigger;
  std::string_view columns;  // an update of these moves the counts
  std::string (*count)(std::string_view row, std::string_view sign);
};

constexpr Counted kCounted[] = {
    {"entry_accounts", "account_entry_counts", "account_id", CountEntry},
    {"transfers", "account_transfer_counts", "from_account_id, to_account_id", CountTransfer},
};

std::string CountTriggers(const Counted& c) {
  return fmt::format(
      "\nCREATE TRIGGER IF NOT EXISTS {0}_insert AFTER INSERT ON {1} BEGIN{2}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_delete AFTER DELETE ON {1} BEGIN{3}\nEND;\n"
      "\nCREATE TRIGGER IF NOT EXISTS {0}_update AFTER UPDATE OF {4} ON {1}\nWHEN {5}\n"
      "BEGIN{3}{2}\nEND;\n",
      c.trigger, c.table, c.count("NEW", "+"), c.count("OLD", "-"), c.columns,
      AnyChanged(c.columns));
}

// Fills the counts from the rows; emptied first, so it may run again.
constexpr std::string_view kBuildCounts = R"(
DELETE FROM account_counts;
INSERT INTO account_counts(account_id, entries, transfers)
  SELECT account_id, SUM(entries), SUM(transfers) FROM (
    SELECT account_id, COUNT(*) AS entries, 0 AS transfers FROM entry_accounts GROUP BY 1
    UNION ALL SELECT from_account_id, 0, COUNT(*) FROM transfers GROUP BY 1
    UNION ALL SELECT to_account_id, 0, COUNT(*) FROM transfers
      WHERE to_account_id IS NOT from_account_id GROUP BY 1)
  GROUP BY 1;
)";

}  // namespace

AccountStep AccountSchemaStep() {
  std::string schema = std::string(kAccountTables) + std::string(kTotalsTables);
  for (const Mover& m : kMovers) schema += TotalsTriggers(m);
  schema += kSideChanges;
  return {std::move(schema), kBuildTotals};
}

AccountStep AccountCountsStep() {
  std::string schema(kCountsTable);
  for (const Counted& c : kCounted) schema += CountTriggers(c);
  return {std::move(schema), kBuildCounts};
}

std::string DropAccountDerived() {
  std::string drop;
  for (const Counted& c : kCounted) {
    for (const std::string_view event : {"insert", "delete", "update"}) {
      drop += fmt::format("DROP TRIGGER IF EXISTS {}_{};", c.trigger, event);
    }
  }
  for (const Mover& m : kMovers) {
    for (const std::string_view event : {"insert", "delete", "update"}) {
      drop += fmt::format("DROP TRIGGER IF EXISTS {}_{};", m.trigger, event);
    }
  }
  for (const std::string_view event : {"insert", "delete", "update"}) {
    drop += fmt::format("DROP TRIGGER IF EXISTS entry_accounts_changes_{};", event);
  }
  return drop +
         "DROP TABLE IF EXISTS account_day_totals;DROP TABLE IF EXISTS account_month_totals;"
         "DROP TABLE IF EXISTS account_counts;";
}

}  // namespace mavrel::infrastructure::db
