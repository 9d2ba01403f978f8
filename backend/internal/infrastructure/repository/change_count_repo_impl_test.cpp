/*
 * Checks the change counters by reading them before and after plain SQL statements and comparing
 * the differences, so the starting values don't matter.
 */
#include "infrastructure/repository/change_count_repo_impl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::repository::ChangeCounts;

class ChangeCountRepoTest : public testing::RepositoryFixture {
 protected:
  // After a failed read the test is marked failed and -1 stands in for both counts.
  ChangeCounts Counts() {
    auto counts = ChangeCountRepo(store_->DB()).Read(ctx_);
    EXPECT_TRUE(counts.has_value());
    return counts.value_or(ChangeCounts{-1, -1});
  }
};

// Every write to either table moves its count, whoever makes it (plain SQL
// here, as another program would); a statement that changes no row, or a
// write rolled back, moves nothing.
TEST_F(ChangeCountRepoTest, EveryWriteOfEitherTableMovesItsCount) {
  // `moved` is the expected difference, entries first, then categories.
  struct Case {
    std::string sql;
    ChangeCounts moved;
  };
  // Run in order on one database: the entries use category 1 from the first case, and are deleted
  // before the categories they point to. Counts go by row, not statement, so inserting two entries
  // moves the count by 2.
  const Case cases[] = {
      {"INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
       "VALUES('餐饮','expense',0,'','t','t')",
       {0, 1}},
      {"INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
       "VALUES('expense',100,1,'','2024-06-01T08:00:00+08:00','t','t'),"
       "('expense',200,1,'','2024-06-02T08:00:00+08:00','t','t')",
       {2, 0}},
      {"UPDATE transactions SET note='午饭' WHERE id=1", {1, 0}},
      {"UPDATE transactions SET note='午饭' WHERE id=99", {0, 0}},
      {"SELECT * FROM transactions", {0, 0}},
      {"UPDATE categories SET icon='🍜'", {0, 1}},
      {"DELETE FROM transactions", {2, 0}},
      {"BEGIN; DELETE FROM categories; ROLLBACK", {0, 0}},
      {"DELETE FROM categories", {0, 1}},
  };
  for (const Case& c : cases) {
    const ChangeCounts before = Counts();
    ASSERT_TRUE(store_->DB().Exec(ctx_, c.sql).has_value()) << c.sql;
    const ChangeCounts after = Counts();
    EXPECT_EQ(c.moved.entries, after.entries - before.entries) << c.sql;
    EXPECT_EQ(c.moved.categories, after.categories - before.categories) << c.sql;
  }
}

// Close returns an error that is false on success; reading afterwards must fail rather than report
// zero counts.
TEST_F(ChangeCountRepoTest, AClosedFileIsAnError) {
  ASSERT_FALSE(store_->Close());
  EXPECT_FALSE(ChangeCountRepo(store_->DB()).Read(ctx_).has_value());
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
