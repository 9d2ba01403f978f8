/*
 * Runs the category repository against a SQLite store and checks both what it returns and what
 * lands in the tables. Tests add rows through the fixture's helpers, call the repository, then
 * read back through it or with plain SQL on the same database handle. Plain SQL also stands in for
 * other programs that write the file. Several expectations name literal ids, so they rely on each
 * test starting with no categories and on ids counting up from 1 in the order of the inserts.
 */
#include "infrastructure/repository/category_repo_impl.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "infrastructure/db/test_support.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using base::Context;
using db::testing::Status;
using domain::entity::Category;
using domain::entity::FormatJson;
using domain::entity::FormatStored;
using domain::entity::Time;

using testing::At;

// Adds shortcuts to the shared fixture, whose store_, cats_ and ctx_ the tests use directly.
class CategoryRepoTest : public testing::RepositoryFixture {
 protected:
  // The handle under the repository, for writes and reads that must go around it.
  db::Database& db() { return store_->DB(); }

  // Creates a category and returns its id (0 on failure, with the test failed).
  int64_t Add(std::string name, std::string type, int64_t sort_order = 0,
              std::optional<int64_t> parent = std::nullopt) {
    // Starts with id 0; Create fills in the real one on success, which is why the caller gets 0
    // after a failure.
    Category c{0,
               std::move(name),
               std::move(type),
               parent,
               sort_order,
               "",
               At("2024-05-01T10:00:00+08:00"),
               At("2024-05-01T10:00:00+08:00")};
    // EXPECT, not ASSERT: a fatal assertion returns without a value, so it compiles only in
    // functions returning void.
    EXPECT_EQ("OK", Status(cats_->Create(ctx_, c)));
    return c.id;
  }
  // The ids in the order List gives them. A failed List fails the test and yields an empty vector,
  // so the caller's comparison still runs.
  std::vector<int64_t> ListedIds() {
    auto list = cats_->List(ctx_);
    EXPECT_TRUE(list.has_value()) << list.error().Text();
    std::vector<int64_t> ids;
    for (const Category& c : list.value_or(std::vector<Category>{})) ids.push_back(c.id);
    return ids;
  }
};

// Ids follow the order of the Add calls, a=1 to d=4. "expense" sorts before "income", so b comes
// last despite its sort order 0; c leads with -1, and a and d tie at 2, which leaves the id to
// decide: 3, 1, 4, 2.
TEST_F(CategoryRepoTest, ListsByTypeThenSortOrderThenID) {
  EXPECT_TRUE(ListedIds().empty());
  Add("a", "expense", 2);
  Add("b", "income", 0);
  Add("c", "expense", -1);
  Add("d", "expense", 2);
  EXPECT_EQ((std::vector<int64_t>{3, 1, 4, 2}), ListedIds());
}

// The two times name the same second with different offsets, so the checks show that each keeps
// its own offset rather than being turned into one common zone.
TEST_F(CategoryRepoTest, CreateAndReadBack) {
  Category c{0,
             "工资",
             "income",
             std::nullopt,
             7,
             "",
             At("2024-05-01T10:20:30.9+08:00"),
             At("2024-05-01T02:20:30Z")};
  ASSERT_EQ("OK", Status(cats_->Create(ctx_, c)));
  EXPECT_EQ(1, c.id);
  auto found = cats_->FindById(ctx_, c.id);
  ASSERT_TRUE(found.has_value() && found->has_value());
  // Refers into `found`, so every check through it has to come before `found` is assigned again
  // for the child.
  const Category& back = **found;
  EXPECT_EQ("工资", back.name);
  EXPECT_EQ("income", back.type);
  EXPECT_FALSE(back.parent_id.has_value());
  EXPECT_EQ(7, back.sort_order);
  EXPECT_EQ("", back.icon);
  EXPECT_EQ("2024-05-01T10:20:30+08:00",
            FormatJson(back.created_at));  // fraction dropped, offset kept
  EXPECT_EQ("2024-05-01T02:20:30Z", FormatJson(back.updated_at));

  const int64_t child = Add("奖金", "income", 0, c.id);
  found = cats_->FindById(ctx_, child);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ(std::optional<int64_t>(c.id), (*found)->parent_id);
}

// A clock reading may carry nanoseconds; what comes back has 0 there, with the same second and
// offset.
TEST_F(CategoryRepoTest, ClockReadingKeepsTheLocalOffsetAndWholeSeconds) {
  const Time now = clock_.Now();
  Category c{0, "x", "expense", std::nullopt, 0, "", now, now};
  ASSERT_EQ("OK", Status(cats_->Create(ctx_, c)));
  auto found = cats_->FindById(ctx_, c.id);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ((Time{now.unix_seconds, 0, now.offset_seconds}), (*found)->created_at);
}

// The outer result tells whether the query worked, the inner optional whether a row was there. A
// missing row must leave the first good and only the second empty.
TEST_F(CategoryRepoTest, FindByIDOfNoRowIsNoneWithoutError) {
  const int64_t id = Add("x", "expense");
  ASSERT_EQ("OK", Status(cats_->Delete(ctx_, id)));
  // Two ids that no insert here hands out, and one whose row has just been deleted.
  for (int64_t missing : {int64_t{0}, int64_t{-1}, id}) {
    auto found = cats_->FindById(ctx_, missing);
    ASSERT_TRUE(found.has_value()) << found.error().Text();
    EXPECT_FALSE(found->has_value()) << missing;
  }
  EXPECT_EQ(id + 1, Add("y", "expense"));  // ids are never given out again
}

// Constraint violations are left to SQLite, and its message with the extended result code reaches
// the caller unchanged, so these strings are part of what callers see.
TEST_F(CategoryRepoTest, StorageRulesComeBackAsSQLiteErrors) {
  const int64_t top1 = Add("餐饮", "expense");
  const int64_t top2 = Add("餐饮", "expense");
  // SQLite treats NULLs in a UNIQUE key as different from each other, so equal names at the top
  // level are not refused, while the same name twice under top1 is.
  EXPECT_NE(top1, top2);  // absent parents are distinct
  Add("早餐", "expense", 0, top1);
  Category dup{0, "早餐", "expense", top1, 0, "", Time{}, Time{}};
  EXPECT_EQ(
      "constraint failed: UNIQUE constraint failed: categories.name, categories.type, "
      "categories.parent_id "
      "(2067)",
      Status(cats_->Create(ctx_, dup)));
  // A refused Create leaves the id untouched.
  EXPECT_EQ(0, dup.id);
  Category orphan{0, "x", "expense", 999, 0, "", Time{}, Time{}};
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)",
            Status(cats_->Create(ctx_, orphan)));
  // top1 still has a child, and the foreign key keeps a parent from being deleted under it.
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)",
            Status(cats_->Delete(ctx_, top1)));
  // Deleting an id without a row counts as success.
  EXPECT_EQ("OK", Status(cats_->Delete(ctx_, 12345)));
  // The two top-level rows and the one child: neither the refused inserts nor the refused delete
  // changed anything.
  EXPECT_EQ(3u, ListedIds().size());
}

// The entity carries a created_at of 2030, yet the stored one must stay the 2024 value that Add
// wrote.
TEST_F(CategoryRepoTest, UpdateWritesFieldsButNotCreatedAt) {
  const int64_t id = Add("a", "expense");
  Category c{id,
             "b",
             "income",
             std::nullopt,
             5,
             "🍜",
             At("2030-01-01T00:00:00Z"),
             At("2024-06-01T08:00:00-05:00")};
  ASSERT_EQ("OK", Status(cats_->Update(ctx_, c)));
  auto found = cats_->FindById(ctx_, id);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ("b", (*found)->name);
  EXPECT_EQ("income", (*found)->type);
  EXPECT_EQ(5, (*found)->sort_order);
  EXPECT_EQ("🍜", (*found)->icon);
  EXPECT_EQ("2024-05-01T10:00:00+08:00", FormatStored((*found)->created_at));
  EXPECT_EQ("2024-06-01T08:00:00-05:00", FormatStored((*found)->updated_at));

  // Updating an id without a row succeeds too, and must not insert one.
  c.id = 999;
  EXPECT_EQ("OK", Status(cats_->Update(ctx_, c)));
  EXPECT_EQ(std::vector<int64_t>{id}, ListedIds());
}

TEST_F(CategoryRepoTest, RowsWrittenByOtherToolsAreReadOrRefused) {
  const int64_t id = Add("a", "expense");
  ASSERT_TRUE(db().Exec(
      ctx_, "UPDATE categories SET created_at='2024-05-01T10:00:00.123456Z' WHERE id=?", {id}));
  auto found = cats_->FindById(ctx_, id);
  // error() may be asked only of a failed result, so the message picks an empty error when the
  // read worked and only the row was missing.
  ASSERT_TRUE(found.has_value() && found->has_value())
      << Status(found ? base::Error() : found.error());
  // Create stores whole seconds, but a fraction already in the file is read in full: .123456 s is
  // 123456000 ns.
  EXPECT_EQ(123456000, (*found)->created_at.nanos);

  ASSERT_TRUE(db().Exec(ctx_, "UPDATE categories SET icon=NULL WHERE id=?", {id}));
  const std::string null_icon =
      R"(sql: Scan error on column index 5, name "icon": converting NULL to string is unsupported)";
  // One unreadable row fails the whole List, not just the lookup of that row.
  EXPECT_EQ(null_icon, Status(cats_->FindById(ctx_, id).error()));
  EXPECT_EQ(null_icon, Status(cats_->List(ctx_).error()));

  // The icon is made readable again first; otherwise its error would hide the one about the time.
  ASSERT_TRUE(
      db().Exec(ctx_, "UPDATE categories SET icon='', updated_at='yesterday' WHERE id=?", {id}));
  EXPECT_EQ(R"(parsing time "yesterday": not an RFC 3339 time)", Status(cats_->List(ctx_).error()));
}

// Reads the list before and after each write made past the repository, so a result kept from an
// earlier read would show up as a mismatch.
TEST_F(CategoryRepoTest, TheListFollowsEveryWritersChanges) {
  Add("a", "expense");
  const auto names = [&] {
    auto list = cats_->List(ctx_);
    EXPECT_TRUE(list.has_value());
    std::string out;
    for (const Category& c : list.value_or(std::vector<Category>{})) out += c.name + ";";
    return out;
  };
  EXPECT_EQ("a;", names());
  EXPECT_EQ("a;", names());
  // The steps build on each other: 'c' gets id 2, and the REPLACE then swaps that row for 'd',
  // which changes the content while the number of rows stays at two.
  const std::vector<std::pair<std::string, std::string>> writes = {
      {"UPDATE categories SET name='b' WHERE id=1", "b;"},
      {"INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
       "VALUES('c','expense',1,'','2024-05-01T10:00:00Z','2024-05-01T10:00:00Z')",
       "b;c;"},
      {"INSERT OR REPLACE INTO categories(id,name,type,sort_order,icon,created_at,updated_at) "
       "VALUES(2,'d','expense',1,'','2024-05-01T10:00:00Z','2024-05-01T10:00:00Z')",
       "b;d;"},
      {"DELETE FROM categories WHERE id=1", "d;"},
  };
  for (const auto& [sql, want] : writes) {
    ASSERT_TRUE(db().Exec(ctx_, sql)) << sql;
    EXPECT_EQ(want, names()) << sql;
  }
}

// No parent counts the top level (a and b, not a1); an id without a row has 0 children and is not
// an error.
TEST_F(CategoryRepoTest, CountByParentCountsChildrenOrTopLevel) {
  const int64_t a = Add("a", "expense");
  Add("b", "income");
  Add("a1", "expense", 0, a);
  EXPECT_EQ(2, cats_->CountByParent(ctx_, std::nullopt).value());
  EXPECT_EQ(1, cats_->CountByParent(ctx_, a).value());
  EXPECT_EQ(0, cats_->CountByParent(ctx_, 42).value());
}

TEST_F(CategoryRepoTest, FindTopLevelTakesTheFirstOfTheNameAndTypeWithoutParent) {
  EXPECT_EQ(std::nullopt, cats_->FindTopLevel(ctx_, "fee", "expense").value());
  const int64_t parent = Add("other", "expense");
  // Near misses, each wrong in one respect: it has a parent, another type or another letter case.
  // Their sort order of -5 would put them ahead of the real match if the lookup let them through.
  Add("fee", "expense", -5, parent);
  Add("fee", "income", -5);
  Add("Fee", "expense", -5);
  EXPECT_EQ(std::nullopt, cats_->FindTopLevel(ctx_, "fee", "expense").value());
  const int64_t later = Add("fee", "expense", 3);
  EXPECT_EQ(later, cats_->FindTopLevel(ctx_, "fee", "expense").value());
  // Two of one name without parent (written by another tool): the first in
  // list order.
  ASSERT_TRUE(db().Exec(ctx_,
                        "INSERT INTO categories(name, type, sort_order, created_at, updated_at) "
                        "VALUES('fee', 'expense', 1, '2024-05-01T10:00:00+08:00', "
                        "'2024-05-01T10:00:00+08:00')")
                  .has_value());
  // Sort order 1 beats 3, so the newer row wins despite its higher id.
  EXPECT_EQ(later + 1, cats_->FindTopLevel(ctx_, "fee", "expense").value());
}

// Merges 打车 into its own parent 生活, the case where a moved child can collide with the category
// being removed.
TEST_F(CategoryRepoTest, MergeMovesEntriesAndSubCategoriesThenDeletesTheCategory) {
  const int64_t life = Add("生活", "expense");
  const int64_t taxi = Add("打车", "expense", 0, life);
  // Named like its parent: it takes the parent's place under 生活.
  const int64_t taxi_sub = Add("打车", "expense", 0, taxi);
  // Together with taxi_sub this gives taxi two children to move; only taxi_sub shares its name.
  const int64_t night = Add("夜间", "expense", 0, taxi);
  ASSERT_TRUE(db().Exec(ctx_,
                        "INSERT INTO transactions(type,amount,category_id,note,happened_at,"
                        "created_at,updated_at) VALUES ('expense',5,?,'','2024-05-01T00:00:00Z',"
                        "'t','t'), ('expense',7,?,'','2024-05-02T00:00:00Z','t','t')",
                        {taxi, taxi_sub}));
  const Time at = At("2024-06-01T08:00:00+08:00");
  ASSERT_EQ("OK", Status(cats_->Merge(ctx_, taxi, life, at)));

  EXPECT_FALSE(cats_->FindById(ctx_, taxi).value().has_value());
  for (const int64_t moved : {taxi_sub, night}) {
    const Category c = cats_->FindById(ctx_, moved).value().value();
    EXPECT_EQ(life, c.parent_id.value_or(0)) << c.name;
    EXPECT_EQ(FormatJson(at), FormatJson(c.updated_at)) << c.name;
  }
  std::string entries;
  auto rows = db().Query(ctx_, "SELECT category_id, updated_at FROM transactions ORDER BY id");
  ASSERT_TRUE(rows);
  while (rows->Next()) {
    int64_t category = 0;
    std::string updated;
    ASSERT_EQ("OK", Status(rows->Scan(category, updated)));
    entries += fmt::format("{} {};", category, updated);
  }
  // Only the entry booked on taxi itself moves and gets the merge time. The one on taxi_sub keeps
  // its category and its 't', since that category merely changed parent.
  EXPECT_EQ(fmt::format("{} {};{} t;", life, FormatStored(at), taxi_sub), entries);
  // The per-category totals follow the entry.
  int64_t totals = 0;
  ASSERT_EQ("OK", Status(db().QueryRow(ctx_,
                                       "SELECT COUNT(*) FROM txn_totals WHERE category_id=? "
                                       "AND amount=5",
                                       {life})
                             .Scan(totals)));
  EXPECT_EQ(1, totals);

  // A clash the caller failed to see leaves everything as it was.
  const int64_t other = Add("夜间", "expense", 0, taxi_sub);
  EXPECT_NE("OK", Status(cats_->Merge(ctx_, taxi_sub, life, at)));
  EXPECT_EQ(taxi_sub, cats_->FindById(ctx_, other).value().value().parent_id.value_or(0));
  EXPECT_TRUE(cats_->FindById(ctx_, taxi_sub).value().has_value());
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
