/*
 * Checks that the triggers on the account tables keep the derived totals and counts equal to what
 * the rows themselves give. Two tests run a list of plain SQL changes and, after each one, compare
 * a query over the data tables with one over the derived tables; they then drop and rebuild the
 * derived objects and expect the same answer. The last test follows the deletion of a fee entry.
 * The changes in a list build on each other, so their order matters.
 */
#include "infrastructure/db/account_schema.hpp"

#include <gtest/gtest.h>

#include <string>

#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using testing::Lines;
using testing::OpenMigrated;
using testing::Status;
using testing::TempDir;

// Every balance move summed per account and day straight from the rows.
constexpr std::string_view kPlainDays =
    "SELECT account_id, day, SUM(delta) FROM ("
    " SELECT a.account_id AS account_id, substr(t.happened_at, 1, 10) AS day,"
    "  CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END AS delta"
    "  FROM entry_accounts a JOIN transactions t ON t.id = a.transaction_id"
    " UNION ALL SELECT from_account_id, substr(happened_at, 1, 10), -amount FROM transfers"
    " UNION ALL SELECT to_account_id, substr(happened_at, 1, 10), amount FROM transfers"
    " UNION ALL SELECT account_id, substr(happened_at, 1, 10), amount FROM account_adjustments)"
    " GROUP BY 1, 2 HAVING SUM(delta) <> 0 ORDER BY 1, 2";
// Taking a move back leaves a row with amount 0 rather than deleting it, while the plain query has
// no group for a day without moves. Both sides therefore leave out zeros.
constexpr std::string_view kKeptDays =
    "SELECT account_id, day, amount FROM account_day_totals WHERE amount <> 0 ORDER BY 1, 2";
constexpr std::string_view kKeptMonths =
    "SELECT account_id, month, amount FROM account_month_totals WHERE amount <> 0 ORDER BY 1, 2";
// Months are checked against the kept days, which are themselves checked against the rows, so an
// error in either table shows.
constexpr std::string_view kDaysByMonth =
    "SELECT account_id, substr(day, 1, 7), SUM(amount) FROM account_day_totals GROUP BY 1, 2 "
    "HAVING SUM(amount) <> 0 ORDER BY 1, 2";

// Entries go in before their account rows, so the entry trigger finds no account and moves
// nothing; the insert into entry_accounts then books the amounts. Account 3 ends with +1000 on
// 2024-04-01 from the transfer and -50 on 2024-04-02 from the fee entry. Days are the first ten
// characters of the text, with no conversion between the +08:00 and Z times.
constexpr std::string_view kSetup = R"(
INSERT INTO categories(id, name, type, created_at, updated_at)
  VALUES (1, '餐饮', 'expense', 'x', 'x'), (2, '工资', 'income', 'x', 'x');
INSERT INTO accounts(id, name, kind, created_at, updated_at)
  VALUES (1, '现金', 'cash', 'x', 'x'), (2, '银行卡', 'bank', 'x', 'x'),
         (3, '信用卡', 'credit', 'x', 'x');
INSERT INTO transactions(id, type, amount, category_id, happened_at, created_at, updated_at)
  VALUES (1, 'expense', 300, 1, '2024-03-01T08:00:00+08:00', 'x', 'x'),
         (2, 'income', 9000, 2, '2024-03-31T23:00:00+08:00', 'x', 'x'),
         (3, 'expense', 50, 1, '2024-04-02T08:00:00Z', 'x', 'x');
INSERT INTO entry_accounts VALUES (1, 1), (2, 2), (3, 3);
INSERT INTO transfers(id, from_account_id, to_account_id, amount, fee_transaction_id, happened_at,
                      created_at, updated_at)
  VALUES (1, 2, 3, 1000, 3, '2024-04-01T10:00:00+08:00', 'x', 'x');
INSERT INTO account_adjustments(account_id, amount, happened_at, created_at)
  VALUES (1, -20, '2024-04-05T00:00:00+08:00', 'x');
)";

// Each change another program might make: the totals follow every one.
TEST(AccountSchemaTest, TotalsFollowEveryWriterAndMatchARebuild) {
  TempDir tmp;
  auto store = OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  const Context ctx;
  // As the sqlite3 shell writes: without foreign keys.
  ASSERT_TRUE(db.Exec(ctx, "PRAGMA foreign_keys=OFF"));
  ASSERT_TRUE(db.Exec(ctx, kSetup));
  EXPECT_EQ(Lines(db, std::string(kPlainDays)), Lines(db, std::string(kKeptDays)));
  // An update takes the old move back and adds the new one. The first change adds 300 and then
  // -400 to account 1 on 2024-03-01, turning -300 into -400; the second makes it +400. Moving
  // entry 1 to account 3 goes through the entry_accounts trigger instead, which reads amount and
  // type from the entry.
  const char* changes[] = {
      "UPDATE transactions SET amount = 400 WHERE id = 1",
      "UPDATE transactions SET type = 'income' WHERE id = 1",
      "UPDATE transactions SET happened_at = '2024-05-01T00:00:00Z' WHERE id = 2",
      "UPDATE entry_accounts SET account_id = 3 WHERE transaction_id = 1",
      "DELETE FROM entry_accounts WHERE transaction_id = 2",
      "INSERT INTO entry_accounts VALUES (2, 1)",
      "UPDATE transfers SET to_account_id = 1, amount = 700 WHERE id = 1",
      "UPDATE account_adjustments SET amount = 35",
      "DELETE FROM transactions WHERE id = 3",
      "DELETE FROM transfers WHERE id = 1",
      "DELETE FROM transactions WHERE id = 1",
  };
  for (const char* change : changes) {
    // A failed statement ends the test, as later changes rely on the rows this one leaves.
    ASSERT_TRUE(db.Exec(ctx, change)) << change;
    EXPECT_EQ(Lines(db, std::string(kPlainDays)), Lines(db, std::string(kKeptDays))) << change;
    EXPECT_EQ(Lines(db, std::string(kDaysByMonth)), Lines(db, std::string(kKeptMonths))) << change;
  }
  // The entry that went took its account row along.
  EXPECT_EQ("1 2 0\n", Lines(db, "SELECT COUNT(*), MIN(transaction_id), 0 FROM entry_accounts"));
  // A rebuild from the rows gives what the triggers kept.
  const std::string kept = Lines(db, std::string(kKeptDays));
  // By now only entry 2 and the adjustment still move a balance: account 1 holds 35 on 2024-04-05
  // and 9000 on 2024-05-01. The rebuild has to find both from the data tables alone.
  ASSERT_EQ("OK", Status(DropDerived(db)));
  ASSERT_TRUE(AddDerived(db));
  EXPECT_EQ(kept, Lines(db, std::string(kKeptDays)));
}

// Each account's entries and transfers counted straight from the rows, as
// the listings filtered by the account count them (a transfer to itself
// once).
constexpr std::string_view kPlainCounts =
    "SELECT a.id,"
    " (SELECT COUNT(*) FROM entry_accounts WHERE account_id = a.id),"
    " (SELECT COUNT(*) FROM transfers WHERE from_account_id = a.id OR to_account_id = a.id)"
    " FROM accounts AS a ORDER BY 1";
// An account without entries or transfers may have no row in account_counts; the left join lists
// it with zeros, as the plain query does.
constexpr std::string_view kKeptCounts =
    "SELECT a.id, COALESCE(c.entries, 0), COALESCE(c.transfers, 0)"
    " FROM accounts AS a LEFT JOIN account_counts AS c ON c.account_id = a.id ORDER BY 1";

// The counts follow every change another program might make, a transfer
// from an account to itself included, and a rebuild gives the same.
TEST(AccountSchemaTest, CountsFollowEveryWriterAndMatchARebuild) {
  TempDir tmp;
  auto store = OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  const Context ctx;
  ASSERT_TRUE(db.Exec(ctx, "PRAGMA foreign_keys=OFF"));
  ASSERT_TRUE(db.Exec(ctx, kSetup));
  EXPECT_EQ("1 1 0\n2 1 1\n3 1 1\n", Lines(db, std::string(kKeptCounts)));
  // The self-transfer adds one to account 1, not two; pointing it at account 2 then leaves account
  // 1 its one and gives account 2 another. Changing amount, note or transaction_id must leave the
  // counts alone, because they depend only on the account columns. Deleting entry 3 lowers account
  // 3's entries through the nested delete of its entry_accounts row.
  const char* changes[] = {
      "INSERT INTO transfers(from_account_id, to_account_id, amount, happened_at, created_at,"
      " updated_at) VALUES (1, 1, 5, '2024-04-03T00:00:00Z', 'x', 'x'),"
      " (3, 1, 7, '2024-04-04T00:00:00Z', 'x', 'x')",
      "UPDATE transfers SET to_account_id = 2 WHERE from_account_id = 1",
      "UPDATE transfers SET from_account_id = 2 WHERE id = 1",
      "UPDATE transfers SET amount = 9, note = 'n'",
      "UPDATE entry_accounts SET account_id = 2 WHERE transaction_id = 1",
      "UPDATE entry_accounts SET transaction_id = 9 WHERE transaction_id = 2",
      "DELETE FROM transactions WHERE id = 3",
      "DELETE FROM transfers WHERE to_account_id = 2",
      "INSERT INTO entry_accounts VALUES (3, 3)",
      "DELETE FROM entry_accounts",
  };
  for (const char* change : changes) {
    ASSERT_TRUE(db.Exec(ctx, change)) << change;
    EXPECT_EQ(Lines(db, std::string(kPlainCounts)), Lines(db, std::string(kKeptCounts))) << change;
  }
  // The last change emptied entry_accounts, so two rows are put back to give the rebuild entries
  // to count. Account 3 then has two entries and two transfers, accounts 1 and 2 no entry and one
  // transfer each.
  ASSERT_TRUE(db.Exec(ctx, "INSERT INTO entry_accounts VALUES (1, 3), (2, 3)"));
  const std::string kept = Lines(db, std::string(kKeptCounts));
  ASSERT_EQ("OK", Status(DropDerived(db)));
  ASSERT_TRUE(AddDerived(db));
  EXPECT_EQ(kept, Lines(db, std::string(kKeptCounts)));
  EXPECT_EQ(Lines(db, std::string(kPlainCounts)), kept);
}

// A deleted fee entry no longer counts as a transfer's fee; the data
// tables survive a rebuild of the derived objects.
TEST(AccountSchemaTest, AFeeEntryThatGoesUnlinksItsTransfer) {
  TempDir tmp;
  auto store = OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  const Context ctx;
  ASSERT_TRUE(db.Exec(ctx, kSetup));
  // Entry 3 is referenced by its account row and by the transfer's fee link. The delete trigger
  // clears both within the same statement, so the delete also passes where foreign keys are
  // enforced, as SQLite checks immediate ones when the statement ends.
  ASSERT_TRUE(db.Exec(ctx, "DELETE FROM transactions WHERE id = 3"));
  EXPECT_EQ("1 NULL 0\n",
            Lines(db, "SELECT id, COALESCE(fee_transaction_id, 'NULL'), 0 FROM transfers"));
  ASSERT_EQ("OK", Status(DropDerived(db)));
  ASSERT_TRUE(AddDerived(db));
  EXPECT_EQ("3 1 1\n", Lines(db,
                             "SELECT (SELECT COUNT(*) FROM accounts), (SELECT COUNT(*) FROM "
                             "transfers), (SELECT COUNT(*) FROM account_adjustments)"));
}

}  // namespace
}  // namespace mavrel::infrastructure::db
