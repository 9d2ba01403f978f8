/*
 * Runs Migrate over SQLite files in temporary directories: new ones, ones set back to an earlier
 * layout, and ones holding a table of a foreign layout. Files are judged by what sqlite_master
 * lists, by user_version and by the rows of the derived tables. SchemaObjects gives names only,
 * for comparison with a written-out list; Schema adds each object's SQL text, and FreshSchema
 * supplies the same for a new file, so an upgraded file can be required to match it exactly. Tests
 * that need a file before migration call Open and prepare it themselves, while the others start
 * from OpenMigrated.
 */
#include "infrastructure/db/migrate.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using testing::Lines;
using testing::Status;
using testing::TempDir;

// "type name" of every schema object, in name order.
std::vector<std::string> SchemaObjects(Database& db) {
  std::vector<std::string> out;
  // The order is by name alone, so tables, indexes and triggers come interleaved, and the expected
  // lists below must be sorted the same way.
  auto rows = db.Query(Context(), "SELECT type || ' ' || name FROM sqlite_master ORDER BY name");
  EXPECT_TRUE(rows.has_value());
  // The expectation above does not stop the function, so a failed query is tested for again here
  // before it is dereferenced; the list then comes back empty.
  while (rows && rows->Next()) {
    std::string s;
    EXPECT_EQ("OK", Status(rows->Scan(s)));
    out.push_back(s);
  }
  return out;
}

// Pins the schema text byte for byte. Changing kSchema, even its white space, means changing the
// length here and the copy on disk as well.
TEST(MigrateTest, SchemaTextIsExact) {
  EXPECT_EQ(1039u, kSchema.size());
  // The raw string opens with a line break right after its parenthesis, and that byte is part of
  // the 1039.
  EXPECT_EQ('\n', kSchema.front());
  EXPECT_EQ(");\n", kSchema.substr(kSchema.size() - 3));
  // The copy the end-to-end tests and benchmarks start earlier files from.
  std::ifstream copy(MAVREL_ORIGINAL_SCHEMA, std::ios::binary);
  // Fatal, because a file that cannot be opened would read as an empty text and fail below with a
  // misleading difference.
  ASSERT_TRUE(copy) << MAVREL_ORIGINAL_SCHEMA;
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function. Binary mode above keeps line endings as they are in the file.
  const std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kSchema, text);
}

TEST(MigrateTest, CreatesTheSchemaOnceAndKeepsRows) {
  TempDir tmp;
  auto store = testing::OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  // Sorted by name, and including what SQLite creates by itself: sqlite_autoindex entries for
  // UNIQUE and text primary keys, sqlite_sequence for AUTOINCREMENT, and the config, data, docsize
  // and idx tables behind the full-text table txn_note_search. A new schema object needs its line
  // at the right place in this order.
  const std::vector<std::string> expected = {
      "trigger account_adjustment_totals_delete",
      "trigger account_adjustment_totals_insert",
      "trigger account_adjustment_totals_update",
      "table account_adjustments",
      "table account_counts",
      "table account_day_totals",
      "trigger account_entry_counts_delete",
      "trigger account_entry_counts_insert",
      "trigger account_entry_counts_update",
      "trigger account_entry_totals_delete",
      "trigger account_entry_totals_insert",
      "trigger account_entry_totals_update",
      "table account_month_totals",
      "trigger account_side_totals_delete",
      "trigger account_side_totals_insert",
      "trigger account_side_totals_update",
      "trigger account_transfer_counts_delete",
      "trigger account_transfer_counts_insert",
      "trigger account_transfer_counts_update",
      "trigger account_transfer_totals_delete",
      "trigger account_transfer_totals_insert",
      "trigger account_transfer_totals_update",
      "table accounts",
      "table budget_settings",
      "table categories",
      "table category_changes",
      "trigger category_changes_delete",
      "trigger category_changes_insert",
      "trigger category_changes_update",
      "table entry_accounts",
      "trigger entry_accounts_changes_delete",
      "trigger entry_accounts_changes_insert",
      "trigger entry_accounts_changes_update",
      "index idx_adjustments_account",
      "index idx_budget_settings_month",
      "index idx_entry_accounts_account",
      "index idx_import_transfers_row",
      "index idx_recurring_pending",
      "index idx_transfers_fee",
      "index idx_transfers_from",
      "index idx_transfers_happened",
      "index idx_transfers_to",
      "index idx_txn_category",
      "index idx_txn_category_happened",
      "index idx_txn_happened",
      "index idx_txn_range",
      "table import_origins",
      "trigger import_origins_txn_delete",
      "table import_transfers",
      "table recurring_occurrences",
      "table recurring_rules",
      "table rule_changes",
      "trigger rule_changes_delete",
      "trigger rule_changes_insert",
      "trigger rule_changes_update",
      "table rules",
      "table settings",
      "index sqlite_autoindex_accounts_1",
      "index sqlite_autoindex_categories_1",
      "index sqlite_autoindex_settings_1",
      "table sqlite_sequence",
      "table transactions",
      "table transfers",
      "trigger txn_all_time_delete",
      "trigger txn_all_time_insert",
      "trigger txn_all_time_update",
      "table txn_category_newest",
      "table txn_changes",
      "trigger txn_changes_delete",
      "trigger txn_changes_insert",
      "trigger txn_changes_update",
      "table txn_day_totals",
      "table txn_month_totals",
      "table txn_note_search",
      "table txn_note_search_config",
      "table txn_note_search_data",
      "trigger txn_note_search_delete",
      "table txn_note_search_docsize",
      "table txn_note_search_idx",
      "trigger txn_note_search_insert",
      "trigger txn_note_search_update",
      "table txn_totals",
      "trigger txn_totals_delete",
      "trigger txn_totals_insert",
      "trigger txn_totals_update",
  };
  EXPECT_EQ(expected, SchemaObjects(db));

  // A row to lose: if the second run below recreated the table, the count would drop to 0.
  ASSERT_TRUE(db.Exec(Context(),
                      "INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
                      "VALUES('餐饮','expense',0,'','t','t')"));
  EXPECT_EQ("OK", Status(Migrate(db)));
  // The second run neither adds nor drops an object.
  EXPECT_EQ(expected, SchemaObjects(db));
  int64_t n = 0;
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "SELECT COUNT(*) FROM categories").Scan(n)));
  EXPECT_EQ(1, n);
  // Migration puts no default settings into the table.
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "SELECT COUNT(*) FROM settings").Scan(n)));
  EXPECT_EQ(0, n);
}

// The texts come from SQLite, with its extended result code in parentheses: 2067 for UNIQUE, 787
// for a foreign key and 275 for CHECK. The foreign key cases also show that enforcement is on for
// this connection, which SQLite decides per connection and not per file.
TEST(MigrateTest, ConstraintsGiveSQLiteTexts) {
  TempDir tmp;
  auto store = testing::OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  const Context ctx;
  const std::string insert_cat =
      "INSERT INTO categories(name,type,parent_id,sort_order,icon,created_at,updated_at) "
      "VALUES(?,?,?,0,'','t','t')";
  // The same name and type twice, both without a parent: NULL parents never count as equal, so
  // both inserts succeed and take ids 1 and 2.
  ASSERT_TRUE(
      db.Exec(ctx, insert_cat, {std::string("a"), std::string("expense"), std::monostate{}}));
  ASSERT_TRUE(
      db.Exec(ctx, insert_cat, {std::string("a"), std::string("expense"), std::monostate{}}));
  // Takes id 3 under parent 1. With a real parent the UNIQUE constraint does apply, as the same
  // insert shows next.
  ASSERT_TRUE(db.Exec(ctx, insert_cat, {std::string("b"), std::string("expense"), int64_t{1}}));

  EXPECT_EQ(
      "constraint failed: UNIQUE constraint failed: categories.name, categories.type, "
      "categories.parent_id "
      "(2067)",
      Status(db.Exec(ctx, insert_cat, {std::string("b"), std::string("expense"), int64_t{1}})
                 .error()));
  // No category has id 99; the ones present are 1 to 3.
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)",
            Status(db.Exec(ctx, insert_cat, {std::string("c"), std::string("expense"), int64_t{99}})
                       .error()));
  // Category 3 names 1 as its parent, and the reference has no ON DELETE action, so the parent
  // cannot go first.
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)",
            Status(db.Exec(ctx, "DELETE FROM categories WHERE id=1").error()));
  // The comparison is case-sensitive: 'Income' is not 'income'.
  EXPECT_EQ(
      "constraint failed: CHECK constraint failed: type IN ('income','expense') (275)",
      Status(db.Exec(ctx, insert_cat, {std::string("d"), std::string("Income"), std::monostate{}})
                 .error()));
  // Category 1 exists and the other values are acceptable, so the type is the one thing wrong with
  // this entry.
  EXPECT_EQ(
      "constraint failed: CHECK constraint failed: type IN ('income','expense') (275)",
      Status(db.Exec(ctx,
                     "INSERT INTO "
                     "transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
                     "VALUES('Income',1,1,'','t','t','t')")
                 .error()));
}

// Every schema object's name and text, and the file's version: what a file
// holds once migrated, whichever version it started from.
std::string Schema(Database& db) {
  // Automatic indexes have a NULL sql, which ifnull turns into an empty text. The empty third
  // column fills the row up to the three columns that the other Lines queries here select.
  std::string out = Lines(db, "SELECT name, ifnull(sql, ''), '' FROM sqlite_master ORDER BY name");
  int64_t version = 0;
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "PRAGMA user_version").Scan(version)));
  return out + "version " + std::to_string(version);
}

// What a new file holds once migrated.
std::string FreshSchema() {
  TempDir dir;
  auto store = testing::OpenMigrated(dir);
  // Not ASSERT_TRUE, which can only be used in a function returning void. On failure the empty
  // string equals no Schema result, since that one always ends in a version.
  EXPECT_TRUE(store);
  return store ? Schema(store->DB()) : std::string();
}

// IF NOT EXISTS looks at a table's name and not its columns, so a categories table with other
// columns is kept and Migrate still succeeds.
TEST(MigrateTest, LeavesATableOfAnotherLayoutAlone) {
  TempDir tmp;
  auto store = Open((tmp.path() / "mavrel.db").string());
  ASSERT_TRUE(store.has_value());
  Database& db = (*store)->DB();
  ASSERT_TRUE(db.Exec(Context(), "CREATE TABLE categories (id INTEGER PRIMARY KEY, title TEXT)"));
  EXPECT_EQ("OK", Status(Migrate(db)));
  // The missing column proves that the table was not replaced by the one in kSchema.
  EXPECT_EQ("SQL logic error: no such column: name (1)",
            Status(db.Exec(Context(), "SELECT name FROM categories").error()));
}

TEST(MigrateTest, UpgradesAFileOfTheEarlierSchemaOnce) {
  TempDir tmp;
  auto store = Open((tmp.path() / "mavrel.db").string());
  ASSERT_TRUE(store.has_value());
  Database& db = (*store)->DB();
  const Context ctx;
  // A file as earlier versions left it: the tables, their two indexes, rows.
  ASSERT_TRUE(db.Exec(ctx, kSchema));
  // The first two entries carry different offsets but the same leading date. The last two have a
  // NULL and an empty note, which the note index has to accept.
  ASSERT_TRUE(db.Exec(
      ctx,
      "INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
      "VALUES('餐饮','expense',0,'','t','t');"
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "VALUES('expense',100,1,'Coffee 星巴克','2024-06-01T08:00:00+08:00','t','t'),"
      "('expense',250,1,NULL,'2024-06-01T23:00:00Z','t','t'),"
      "('income',7,1,'','2024-07-02T08:00:00+08:00','t','t')"));

  MigrateReport report;
  EXPECT_EQ("OK", Status(Migrate(db, &report)));
  EXPECT_TRUE(report.upgraded);
  // The day is taken from the text as written, without converting offsets: 23:00Z on 1 June would
  // be 2 June at +08:00, yet it counts for 1 June, giving 100 + 250 = 350.
  EXPECT_EQ("2024-06-01 expense 350\n2024-07-02 income 7\n",
            Lines(db, "SELECT day, type, amount FROM txn_day_totals ORDER BY day"));
  EXPECT_EQ("2024-06 2 350\n2024-07 1 7\n",
            Lines(db, "SELECT month, entries, amount FROM txn_month_totals ORDER BY month"));
  // The search ignores case, and the rowid it returns is the entry's id.
  EXPECT_EQ("1 Coffee 星巴克 x\n",
            Lines(db,
                  "SELECT rowid, note, 'x' FROM txn_note_search WHERE txn_note_search MATCH "
                  "'\"coffee\"'"));

  // Built once: later runs, and new files, report nothing.
  EXPECT_EQ("OK", Status(Migrate(db, &report)));
  EXPECT_FALSE(report.upgraded);
  TempDir other;
  auto fresh = Open((other.path() / "mavrel.db").string());
  ASSERT_TRUE(fresh.has_value());
  // Set to true beforehand, so that the false below must have been written by Migrate.
  report.upgraded = true;
  EXPECT_EQ("OK", Status(Migrate((*fresh)->DB(), &report)));
  // The derived objects were added here too, but the file had no transactions table before the
  // run, so it counts as new and not as upgraded.
  EXPECT_FALSE(report.upgraded);
}

// The day totals are added up entry by entry in time order: whatever order
// the entries were written in, each day, category and type gets one row
// holding what a GROUP BY of the entries says, and the months follow.
TEST(MigrateTest, TheBuiltTotalsEqualTheEntriesGroupedWhateverTheirOrder) {
  TempDir tmp;
  auto store = Open((tmp.path() / "mavrel.db").string());
  ASSERT_TRUE(store.has_value());
  Database& db = (*store)->DB();
  const Context ctx;
  // Only the base tables exist while the entries are written, so no trigger adds them up and the
  // totals come from the build in Migrate. For example, value 1 gives k = 7: an expense of 1 + 91
  // = 92 in category 2, on 2024-01-27 at 00:00.
  ASSERT_TRUE(db.Exec(ctx, kSchema));
  // 600 entries over 40 days, hours of the day up to 18, 3 categories and
  // both types, written in an order unlike their time's (value * 7 mod 600).
  ASSERT_TRUE(db.Exec(
      ctx,
      "INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
      "VALUES ('c1','expense',0,'','t','t'), ('c2','expense',0,'','t','t'),"
      " ('c3','expense',0,'','t','t');"
      "WITH RECURSIVE n(value) AS (SELECT 0 UNION ALL SELECT value + 1 FROM n WHERE value < 599)"
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "SELECT CASE WHEN k % 5 = 0 THEN 'income' ELSE 'expense' END, 1 + k * 13 % 997, 1 + k % 3,"
      " NULL, strftime('%Y-%m-%dT%H:00:00+08:00', '2024-01-20', '+' || (k % 40) || ' days',"
      " '+' || (k % 7 * 3) || ' hours'), 't', 't'"
      " FROM (SELECT value * 7 % 600 AS k FROM n)"));

  ASSERT_EQ("OK", Status(Migrate(db)));
  // "rows of `stored`, rows of `grouped` missing from it, rows of it
  // missing from `grouped`".
  const auto compare = [&](const std::string& stored, const std::string& grouped) {
    // EXCEPT compares sets and drops duplicates, so a row stored twice would not show in either
    // difference. The plain row count in front catches that.
    return Lines(db, "SELECT (SELECT COUNT(*) FROM (" + stored + ")), (SELECT COUNT(*) FROM (" +
                         grouped + " EXCEPT " + stored + ")), (SELECT COUNT(*) FROM (" + stored +
                         " EXCEPT " + grouped + "))");
  };
  // The type follows from k % 40, because 40 is a multiple of 5, so each day has a single type: 40
  // days times 3 categories make 120 groups, of 5 entries each.
  EXPECT_EQ("120 0 0\n",
            compare("SELECT month, day, category_id, type, amount, entries FROM txn_day_totals",
                    "SELECT substr(happened_at, 1, 7), substr(happened_at, 1, 10), category_id,"
                    " type, SUM(amount), COUNT(*) FROM transactions GROUP BY 2, 3, 4"));
  // The 40 days run from 20 January to 28 February. Two months, 3 categories and both types make
  // 12 groups.
  EXPECT_EQ("12 0 0\n",
            compare("SELECT month, category_id, type, amount, entries FROM txn_month_totals",
                    "SELECT substr(happened_at, 1, 7), category_id, type, SUM(amount), COUNT(*) "
                    "FROM transactions GROUP BY 1, 2, 3"));
}

TEST(MigrateTest, AFileOfTheFirstDerivedVersionGetsTheLaterObjects) {
  TempDir tmp;
  // Starts from a current file and takes objects away. Those not dropped below, such as accounts,
  // stay, so the upgrade must also cope with finding them in place.
  auto store = testing::OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  const Context ctx;
  // As the first version left a file: without the all-time objects, its
  // entries written with only the first version's triggers.
  ASSERT_TRUE(db.Exec(ctx,
                      "DROP TRIGGER txn_all_time_insert; DROP TRIGGER txn_all_time_delete;"
                      "DROP TRIGGER txn_all_time_update; DROP TABLE txn_totals;"
                      "DROP TABLE txn_category_newest; DROP TABLE category_changes;"
                      "DROP TRIGGER category_changes_insert; DROP TRIGGER category_changes_update;"
                      "DROP TRIGGER category_changes_delete; DROP TABLE txn_changes;"
                      "DROP TRIGGER txn_changes_insert; DROP TRIGGER txn_changes_update;"
                      "DROP TRIGGER txn_changes_delete; PRAGMA user_version=1;"
                      "INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
                      "VALUES('餐饮','expense',0,'','t','t'),('工资','income',0,'','t','t');"
                      "INSERT INTO transactions(type,amount,category_id,note,happened_at,"
                      "created_at,updated_at) VALUES"
                      "('expense',100,1,'','2024-06-01T08:00:00+08:00','t','t'),"
                      "('expense',250,1,'','2024-06-01T08:00:00+08:00','t','t'),"
                      "('expense',5,1,'','2024-05-01T08:00:00+08:00','t','t'),"
                      "('income',7,2,'','2024-07-02T08:00:00Z','t','t')"));
  MigrateReport report;
  EXPECT_EQ("OK", Status(Migrate(db, &report)));
  EXPECT_TRUE(report.upgraded);
  // 100 + 250 + 5 = 355 for category 1, across both of its months.
  EXPECT_EQ("1 expense 355\n2 income 7\n",
            Lines(db, "SELECT category_id, type, amount FROM txn_totals ORDER BY 1"));
  // The newest: the later text, then the larger id.
  EXPECT_EQ("1 2024-06-01T08:00:00+08:00 2\n2 2024-07-02T08:00:00Z 4\n",
            Lines(db, "SELECT category_id, happened_at, id FROM txn_category_newest ORDER BY 1"));
  // From now on the triggers keep them.
  ASSERT_TRUE(db.Exec(ctx, "DELETE FROM transactions WHERE id=2"));
  // Entry 2 was the newest of category 1. Entry 1 has the same time and takes its place, ahead of
  // entry 3 from May; category 2 is untouched.
  EXPECT_EQ("1 2024-06-01T08:00:00+08:00 1\n2 2024-07-02T08:00:00Z 4\n",
            Lines(db, "SELECT category_id, happened_at, id FROM txn_category_newest ORDER BY 1"));
  // Compares the SQL text of each object and the version number, not just the names, with those of
  // a new file.
  EXPECT_EQ(FreshSchema(), Schema(db));
  // The four inserts ran while the change triggers were dropped, so the counter shows the one
  // DELETE made since the upgrade.
  EXPECT_EQ("1 1 0\n", Lines(db, "SELECT id, changes, 0 FROM txn_changes"));
}

TEST(MigrateTest, AFileOfTheFourthVersionGetsTheFasterNewestLookup) {
  TempDir tmp;
  auto store = testing::OpenMigrated(tmp);
  ASSERT_TRUE(store);
  Database& db = store->DB();
  // The fourth version's all-time triggers looked the newest up after
  // asking whether it was needed: a walk of the category on every change.
  const std::string old_leave =
      "UPDATE txn_totals SET amount = amount - OLD.amount, entries = entries - 1 "
      "WHERE category_id = OLD.category_id AND type = OLD.type;"
      "DELETE FROM txn_totals WHERE category_id = OLD.category_id AND type = OLD.type "
      "AND entries = 0;"
      "DELETE FROM txn_category_newest WHERE category_id = OLD.category_id AND id = OLD.id;"
      "INSERT INTO txn_category_newest(category_id, happened_at, id) "
      "SELECT category_id, happened_at, id FROM transactions WHERE category_id = OLD.category_id "
      "AND NOT EXISTS (SELECT 1 FROM txn_category_newest WHERE category_id = OLD.category_id) "
      "ORDER BY happened_at DESC, id DESC LIMIT 1;";
  // The delete trigger comes back under its own name with the old body, and the update trigger
  // stays away. The upgrade has to replace the first, which a mere check for the name would miss,
  // and create the second.
  ASSERT_TRUE(db.Exec(Context(),
                      "DROP TRIGGER txn_all_time_delete; DROP TRIGGER "
                      "txn_all_time_update; CREATE TRIGGER txn_all_time_delete AFTER "
                      "DELETE ON transactions BEGIN " +
                          old_leave + " END; PRAGMA user_version=4;"));
  MigrateReport report;
  EXPECT_EQ("OK", Status(Migrate(db, &report)));
  EXPECT_TRUE(report.upgraded);
  // A surviving old body would show here, since the trigger's text is part of the comparison.
  EXPECT_EQ(FreshSchema(), Schema(db));
}

// kSchema itself succeeds on this file: its CREATE TABLE skips the existing transactions table,
// and both indexes find their columns, happened_at and category_id. The failure comes afterwards,
// in AddDerived, which must undo its own work while kSchema's objects stay.
TEST(MigrateTest, AFailedUpgradeLeavesTheFileAsItWas) {
  TempDir tmp;
  auto store = Open((tmp.path() / "mavrel.db").string());
  ASSERT_TRUE(store.has_value());
  Database& db = (*store)->DB();
  // An entries table of another layout: the note index cannot be built.
  ASSERT_TRUE(db.Exec(Context(),
                      "CREATE TABLE transactions (id INTEGER PRIMARY KEY, type TEXT, amount "
                      "INTEGER, category_id INTEGER, happened_at TEXT)"));
  EXPECT_EQ("SQL logic error (1)", Status(Migrate(db)));
  // kSchema's objects only, no transaction left open, and the next start
  // tries again.
  const std::vector<std::string> expected = {
      "table categories",
      "index idx_txn_category",
      "index idx_txn_happened",
      "table settings",
      "index sqlite_autoindex_categories_1",
      "index sqlite_autoindex_settings_1",
      "table sqlite_sequence",
      "table transactions",
  };
  EXPECT_EQ(expected, SchemaObjects(db));
  // SQLite refuses BEGIN inside an open transaction, so success shows that the failed upgrade
  // closed its own.
  EXPECT_TRUE(db.Exec(Context(), "BEGIN; COMMIT;"));
  // Starts at -1 so that a scan that stores nothing cannot pass for version 0, the value SQLite
  // gives a file whose version was never set.
  int64_t version = -1;
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "PRAGMA user_version").Scan(version)));
  EXPECT_EQ(0, version);
}

}  // namespace
}  // namespace mavrel::infrastructure::db
