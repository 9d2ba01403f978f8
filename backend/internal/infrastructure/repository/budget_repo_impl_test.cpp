#include "infrastructure/repository/budget_repo_impl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using db::testing::Status;
using domain::entity::BudgetSetting;
using domain::entity::Month;
using domain::entity::Rollover;
using testing::At;

class BudgetRepoTest : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    repo_ = std::make_unique<BudgetRepo>(store_->DB());
  }

  void Exec(const std::string& sql) {
    ASSERT_TRUE(store_->DB().Exec(ctx_, sql).has_value()) << sql;
  }

  BudgetSetting Put(std::optional<int64_t> category, int64_t amount, std::string_view month,
                    Rollover rollover, std::string_view at) {
    BudgetSetting s{0, category, amount, Month::Parse(month).value(), rollover, At(at), At(at)};
    EXPECT_EQ("OK", Status(repo_->Put(ctx_, s)));
    return s;
  }

  // "id category amount month rollover created updated" per setting.
  std::vector<std::string> List() {
    auto list = repo_->List(ctx_);
    EXPECT_TRUE(list.has_value());
    std::vector<std::string> out;
    for (const BudgetSetting& s : list.value_or(std::vector<BudgetSetting>{})) {
      out.push_back(
          std::to_string(s.id) + " " + (s.category_id ? std::to_string(*s.category_id) : "all") +
          " " + std::to_string(s.amount) + " " + s.from_month.Text() + " " +
          std::string(RolloverName(s.rollover)) + " " + domain::entity::FormatStored(s.created_at) +
          " " + domain::entity::FormatStored(s.updated_at));
    }
    return out;
  }

  std::unique_ptr<BudgetRepo> repo_;
};

constexpr std::string_view kCategories =
    "INSERT INTO categories(name,type,parent_id,sort_order,icon,created_at,updated_at) VALUES"
    "('餐饮','expense',NULL,0,'','t','t'),('交通','expense',NULL,0,'','t','t')";

// A second setting of the same budget and month replaces the first, keeping
// its id and creation; the budget of all spending (no category) is one
// budget too, though SQL counts two NULLs as different.
TEST_F(BudgetRepoTest, OneSettingPerBudgetAndMonth) {
  Exec(std::string(kCategories));
  const std::string t1 = "2024-05-01T08:00:00+08:00";
  const std::string t2 = "2024-05-02T08:00:00+08:00";
  const int64_t food = Put(1, 500, "2024-05", Rollover::kNone, t1).id;
  const int64_t all = Put(std::nullopt, 9000, "2024-05", Rollover::kBoth, t1).id;
  const int64_t food_july = Put(1, 800, "2024-07", Rollover::kNone, t1).id;
  const BudgetSetting again = Put(1, 600, "2024-05", Rollover::kSurplus, t2);
  EXPECT_EQ(food, again.id);
  EXPECT_EQ(t1, domain::entity::FormatStored(again.created_at));
  EXPECT_EQ(all, Put(std::nullopt, 7000, "2024-05", Rollover::kNone, t2).id);
  const int64_t travel = Put(2, 100, "2024-05", Rollover::kNone, t1).id;
  const std::vector<std::string> want = {
      std::to_string(all) + " all 7000 2024-05 none " + t1 + " " + t2,
      std::to_string(food) + " 1 600 2024-05 surplus " + t1 + " " + t2,
      std::to_string(food_july) + " 1 800 2024-07 none " + t1 + " " + t1,
      std::to_string(travel) + " 2 100 2024-05 none " + t1 + " " + t1,
  };
  EXPECT_EQ(want, List());
  EXPECT_EQ(4, Count("budget_settings"));
  // An unknown category is refused by the file itself.
  BudgetSetting orphan{0, 99, 1, Month::Parse("2024-05").value(), Rollover::kNone, At(t1), At(t1)};
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)",
            Status(repo_->Put(ctx_, orphan)));
}

// Deleting reports whether there was a row; a category's settings go with
// it; the settings are the person's data and outlive a rebuild of the
// derived objects (as a restore does).
TEST_F(BudgetRepoTest, SettingsGoWithTheirCategoryAndOutliveARebuild) {
  Exec(std::string(kCategories));
  const auto t = "2024-05-01T08:00:00+08:00";
  Put(1, 500, "2024-05", Rollover::kNone, t);
  Put(2, 300, "2024-05", Rollover::kNone, t);
  const int64_t all = Put(std::nullopt, 900, "2024-05", Rollover::kNone, t).id;
  EXPECT_EQ(true, repo_->Delete(ctx_, all).value());
  EXPECT_EQ(false, repo_->Delete(ctx_, all).value());
  Exec("DELETE FROM categories WHERE id=2");
  ASSERT_EQ("OK", Status(db::DropDerived(store_->DB())));
  ASSERT_TRUE(db::AddDerived(store_->DB()).value());
  EXPECT_EQ(std::vector<std::string>{"1 1 500 2024-05 none " + std::string(t) + " " + t}, List());
}

// Spending is read from the month totals the triggers keep, so a write by
// any program shows at once; income and months outside the range are left
// out.
TEST_F(BudgetRepoTest, SpendingIsEachMonthsExpensePerCategory) {
  Exec(std::string(kCategories) +
       ";INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
       "VALUES('expense',100,1,'','2024-04-30T23:59:59+08:00','t','t'),"
       "('expense',200,1,'','2024-05-01T00:00:00+08:00','t','t'),"
       "('expense',250,1,'','2024-05-31T23:00:00-05:00','t','t'),"
       "('income',999,1,'','2024-05-10T00:00:00+08:00','t','t'),"
       "('expense',40,2,'','2024-06-30T12:00:00Z','t','t'),"
       "('expense',7,2,'','2024-07-01T00:00:00+08:00','t','t')");
  const auto read = [&] {
    auto rows =
        repo_->Spending(ctx_, Month::Parse("2024-05").value(), Month::Parse("2024-06").value());
    EXPECT_TRUE(rows.has_value());
    std::vector<std::string> out;
    for (const auto& r : rows.value_or(std::vector<domain::repository::CategorySpending>{})) {
      out.push_back(r.month.Text() + " " + std::to_string(r.category_id) + " " +
                    std::to_string(r.amount));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ((std::vector<std::string>{"2024-05 1 450", "2024-06 2 40"}), read());
  Exec("UPDATE transactions SET happened_at='2024-06-02T00:00:00+08:00' WHERE id=2");
  EXPECT_EQ((std::vector<std::string>{"2024-05 1 250", "2024-06 1 200", "2024-06 2 40"}), read());
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
