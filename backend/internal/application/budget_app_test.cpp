/*
 * Runs BudgetApp over the fixture's repositories with a clock held at 10 June 2024, so that month,
 * pace and carry come out as fixed numbers. The helpers store categories, entries and settings
 * through the repositories and the app itself. Lines then renders each budget of a month as one
 * string, which lets a test compare whole months at once, order included.
 */
#include "application/budget_app.hpp"

#include <gtest/gtest.h>

#include <string>

#include "application/errors.hpp"
#include "infrastructure/repository/budget_repo_impl.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::Month;
using domain::entity::Time;
using domain::entity::Transaction;
using infrastructure::db::testing::Status;
using infrastructure::repository::testing::At;

// A zone fixed at UTC+08:00 and a clock that reads `now`.
class BudgetClock final : public domain::Clock {
 public:
  static constexpr int32_t kOffset = 8 * 3600;
  // June is the current month, with 10 of its 30 days elapsed; May is past and July is ahead. The
  // expected forecasts and daily amounts below depend on this date.
  Time now = At("2024-06-10T15:00:00+08:00");
  Time Now() const override { return now; }
  int32_t LocalOffsetAt(int64_t) const override { return kOffset; }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    // Local time runs ahead of UTC, so the offset is subtracted: midnight on 2024-06-01 becomes
    // 16:00 UTC on 2024-05-31. A fixed offset has no skipped hours, so there is a result for every
    // wall time.
    return base::SecondsFromCivil(wall) - kOffset;
  }
};

class BudgetAppTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  // The base set-up has to run first, because store_, cats_ and writes_ are dereferenced right
  // after it.
  void SetUp() override {
    RepositoryFixture::SetUp();
    budget_repo_ = std::make_unique<infrastructure::repository::BudgetRepo>(store_->DB());
    app_ = std::make_unique<BudgetApp>(*budget_repo_, *cats_, *writes_, clock_at_);
  }
  int64_t AddCategory(std::string name, std::string type = "expense",
                      std::optional<int64_t> parent = std::nullopt) {
    // The id starts at 0 and is read back after Create, which fills it in; tests pass it on as a
    // parent or a budget's category.
    Category c{0, std::move(name), std::move(type), parent, 0, "", Time{}, Time{}};
    EXPECT_EQ("OK", Status(cats_->Create(ctx_, c)));
    return c.id;
  }
  int64_t Add(std::string type, int64_t amount, int64_t category, std::string_view happened) {
    Transaction t{0, std::move(type), amount, category, "", At(happened), Time{}, Time{}};
    EXPECT_EQ("OK", Status(txns_->Create(ctx_, t)));
    return t.id;
  }
  // ASSERT needs a function returning void, and a failure leaves only this helper: the calling
  // test records it and goes on.
  void Set(std::optional<int64_t> category, int64_t amount, std::string month,
           std::string rollover = "none") {
    auto set = app_->Set(ctx_, {category, amount, std::move(month), std::move(rollover)});
    ASSERT_TRUE(set.has_value()) << set.error().Text();
  }
  // "name budget carried spent remaining forecast per_day_left" per line.
  std::vector<std::string> Lines(std::optional<std::string_view> month = std::nullopt) {
    auto lines = app_->Budgets(ctx_, month ? Month::Parse(*month) : std::optional<Month>());
    EXPECT_TRUE(lines.has_value()) << lines.error().Text();
    std::vector<std::string> out;
    // A failed read is already reported above and gives an empty list here, so no error is
    // unwrapped as a value.
    for (const BudgetLine& l : lines.value_or(std::vector<BudgetLine>{})) {
      const BudgetFigures& f = l.figures;
      out.push_back(l.name + " " + std::to_string(f.budget) + " " + std::to_string(f.carried) +
                    " " + std::to_string(f.spent) + " " + std::to_string(f.remaining) + " " +
                    (l.pace.forecast ? std::to_string(*l.pace.forecast) : "-") + " " +
                    std::to_string(l.pace.per_day_left));
    }
    return out;
  }

  // BudgetApp keeps references to the clock and the repository, so app_ is declared after both and
  // destroyed before them.
  BudgetClock clock_at_;
  std::unique_ptr<infrastructure::repository::BudgetRepo> budget_repo_;
  std::unique_ptr<BudgetApp> app_;
};

// A category's budget counts the expenses of it and of its sub-categories
// at any depth, never income; all spending counts every expense. The month
// defaults to the clock's, and only it has a forecast.
TEST_F(BudgetAppTest, SpendingOfACategoryTakesItsSubCategories) {
  const int64_t food = AddCategory("餐饮");
  const int64_t lunch = AddCategory("午餐", "expense", food);
  const int64_t snack = AddCategory("零食", "expense", lunch);
  const int64_t travel = AddCategory("交通");
  const int64_t pay = AddCategory("工资", "income");
  // June adds up to 1000 + 200 + 30 = 1230 for food, 200 + 30 = 230 for lunch, and 1230 + 70 + 4 =
  // 1304 for all spending.
  Add("expense", 1000, food, "2024-06-01T08:00:00+08:00");
  Add("expense", 200, lunch, "2024-06-02T08:00:00+08:00");
  Add("expense", 30, snack, "2024-06-10T08:00:00+08:00");
  Add("income", 500, food, "2024-06-03T08:00:00+08:00");  // a refund does not reduce it
  Add("expense", 70, travel, "2024-06-04T08:00:00+08:00");
  Add("expense", 4, pay, "2024-06-04T08:00:00+08:00");  // expense booked under income
  // One second before June in local time, so it shows up in May's 9 and not in June's 1304.
  Add("expense", 9, food, "2024-05-31T23:59:59+08:00");
  Set(std::nullopt, 3000, "2024-01");
  // Set before its parent on purpose of order: the expected lines still put food first, since they
  // follow the category list.
  Set(lunch, 300, "2024-06");
  Set(food, 2000, "2024-06");
  Set(travel, 100, "2024-07");  // not yet
  // 10 days gone of 30: forecast x3; per day over 21 days left.
  const std::vector<std::string> june = {
      "总预算 3000 0 1304 1696 3912 80",
      "餐饮 2000 0 1230 770 3690 36",
      "午餐 300 0 230 70 690 3",
  };
  EXPECT_EQ(june, Lines());
  EXPECT_EQ(june, Lines("2024-06"));
  // The category budgets start in June or later, which leaves all spending alone in May. A past
  // month has no forecast and nothing per day.
  EXPECT_EQ(std::vector<std::string>{"总预算 3000 0 9 2991 - 0"}, Lines("2024-05"));
  // All 31 days of July are ahead, so 3000 / 31 = 96.8 gives 96 and 2000 / 31 = 64.5 gives 64.
  EXPECT_EQ((std::vector<std::string>{"总预算 3000 0 0 3000 - 96", "餐饮 2000 0 0 2000 - 64",
                                      "午餐 300 0 0 300 - 9", "交通 100 0 0 100 - 3"}),
            Lines("2024-07"));
  EXPECT_EQ(std::vector<std::string>{}, Lines("2023-12"));
  // An amount of 0 ends a budget from its month on.
  Set(food, 0, "2024-07");
  // Food drops out, leaving all spending, lunch and travel.
  EXPECT_EQ(3u, Lines("2024-07").size());
}

// What a month carries comes from the entries as they are now: an entry
// moved out of a past month changes every later month's carry.
TEST_F(BudgetAppTest, CarryFollowsAnEditOfAPastMonth) {
  const int64_t food = AddCategory("餐饮");
  Set(food, 1000, "2024-03", "both");
  const int64_t id = Add("expense", 1300, food, "2024-03-15T08:00:00+08:00");
  Add("expense", 500, food, "2024-04-15T08:00:00+08:00");
  // March leaves 1000 - 1300 = -300, April 1000 - 300 - 500 = 200, and May carries that 200 in.
  EXPECT_EQ(std::vector<std::string>{"餐饮 1000 200 0 1200 - 0"}, Lines("2024-05"));
  Transaction t = txns_->FindById(ctx_, id).value().value();
  t.amount = 100;
  ASSERT_EQ("OK", Status(txns_->Update(ctx_, t)));
  // With 100 spent, March leaves 900 and April 1900 - 500 = 1400.
  EXPECT_EQ(std::vector<std::string>{"餐饮 1000 1400 0 2400 - 0"}, Lines("2024-05"));
  ASSERT_EQ("OK", Status(txns_->Delete(ctx_, id)));
  // Without the entry March passes on its full 1000, so April leaves 2000 - 500 = 1500.
  EXPECT_EQ(std::vector<std::string>{"餐饮 1000 1500 0 2500 - 0"}, Lines("2024-05"));
}

TEST_F(BudgetAppTest, SetRefusesWhatIsNoBudget) {
  const int64_t pay = AddCategory("工资", "income");
  struct Case {
    dto::BudgetInput in;
    const base::Error& want;
  };
  // Each row breaks one rule, in the order Set judges them; the amount is tried below 0, one above
  // the cap and missing.
  const Case cases[] = {
      {{std::nullopt, 100, "2024-13", "none"}, ErrBudgetMonthInvalid()},
      {{std::nullopt, -1, "2024-06", "none"}, ErrBudgetAmountInvalid()},
      {{std::nullopt, 100'000'000'001, "2024-06", "none"}, ErrBudgetAmountInvalid()},
      {{std::nullopt, std::nullopt, "2024-06", "none"}, ErrBudgetAmountInvalid()},
      {{std::nullopt, 100, "2024-06", "Both"}, ErrBudgetRolloverInvalid()},
      {{99, 100, "2024-06", "none"}, ErrCategoryNotFound()},
      {{pay, 100, "2024-06", "none"}, ErrBudgetCategoryIncome()},
  };
  for (const Case& c : cases) {
    auto set = app_->Set(ctx_, c.in);
    ASSERT_FALSE(set.has_value()) << c.in.from_month;
    // Is also matches a wrapped error, which the unknown category needs because its text carries
    // the id.
    EXPECT_TRUE(set.error().Is(c.want)) << set.error().Text();
  }
  // A refused setting must leave no row behind.
  EXPECT_EQ(0, Count("budget_settings"));
  // The cap itself is still accepted.
  auto edge = app_->Set(ctx_, {std::nullopt, 100'000'000'000, "2024-06", "none"});
  EXPECT_TRUE(edge.has_value());
  EXPECT_EQ("预算设置不存在: 7", app_->Remove(ctx_, 7).Text());
}

}  // namespace
}  // namespace mavrel::application
