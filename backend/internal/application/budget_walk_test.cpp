#include "application/budget_walk.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

namespace mavrel::application {
namespace {

using domain::entity::BudgetSetting;
using domain::entity::Month;
using domain::entity::Rollover;

Month M(std::string_view text) { return Month::Parse(text).value(); }

BudgetSetting Setting(std::string_view from, int64_t amount, Rollover rollover) {
  BudgetSetting s;
  s.from_month = M(from);
  s.amount = amount;
  s.rollover = rollover;
  return s;
}

// "budget carried available spent remaining", or "none".
std::string Walk(const std::vector<BudgetSetting>& settings, std::string_view asked,
                 const std::map<std::string, int64_t>& spent) {
  auto f = WalkBudget(settings, M(asked), [&](Month m) {
    const auto it = spent.find(m.Text());
    return it == spent.end() ? 0 : it->second;
  });
  if (!f) return f.error().Text();
  if (!*f) return "none";
  return std::to_string((*f)->budget) + " " + std::to_string((*f)->carried) + " " +
         std::to_string((*f)->available) + " " + std::to_string((*f)->spent) + " " +
         std::to_string((*f)->remaining);
}

// One budget through every rollover, a change of setting, an end and a new
// start; each month's figures worked out by hand.
TEST(BudgetWalkTest, MonthsFollowTheSettingInForce) {
  const std::vector<BudgetSetting> settings = {
      Setting("2024-01", 1000, Rollover::kSurplus), Setting("2024-04", 1000, Rollover::kBoth),
      Setting("2024-07", 0, Rollover::kBoth),       Setting("2024-08", 2000, Rollover::kBoth),
      Setting("2024-09", 2000, Rollover::kNone),    Setting("2024-10", 500, Rollover::kBoth),
  };
  const std::map<std::string, int64_t> spent = {
      {"2024-01", 600},  {"2024-02", 1500}, {"2024-03", 200}, {"2024-04", 1300},
      {"2024-05", 2000}, {"2024-07", 300},  {"2024-08", 100}, {"2024-10", 2600},
  };
  struct Case {
    std::string_view month;
    std::string want;  // budget carried available spent remaining
  };
  const Case cases[] = {
      {"2023-12", "none"},
      {"2024-01", "1000 0 1000 600 400"},      // the first month carries nothing
      {"2024-02", "1000 400 1400 1500 -100"},  // surplus: 400 left
      {"2024-03", "1000 0 1000 200 800"},      // surplus takes no overspend
      {"2024-04", "1000 800 1800 1300 500"},   // a new setting still carries in
      {"2024-05", "1000 500 1500 2000 -500"},
      {"2024-06", "1000 -500 500 0 500"},      // both: the overspend is taken
      {"2024-07", "0 0 0 300 -300"},           // ended: nothing carried
      {"2024-08", "2000 0 2000 100 1900"},     // and nothing passed on
      {"2024-09", "2000 0 2000 0 2000"},       // none
      {"2024-10", "500 2000 2500 2600 -100"},  // the month's own rollover decides
      {"2024-11", "500 -100 400 0 400"},
      {"2025-03", "500 1900 2400 0 2400"},  // 400 + 3 x 500 left since
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Walk(settings, c.month, spent)) << c.month;
}

// Carry-over is never stored: a changed month moves every later month's
// carry, as the plain sum of every earlier month's budget less spending says.
TEST(BudgetWalkTest, AnEditedPastMonthMovesEveryLaterCarry) {
  const std::vector<BudgetSetting> settings = {Setting("2023-11", 1000, Rollover::kBoth)};
  std::map<std::string, int64_t> spent;
  for (int i = 0; i < 14; ++i) spent[M("2023-11").Plus(i).Text()] = 300 + 70 * i;
  const auto plain_carried = [&](Month asked) {
    int64_t carried = 0;
    for (Month m = M("2023-11"); m < asked; m = m.Plus(1)) carried += 1000 - spent[m.Text()];
    return carried;
  };
  for (const int64_t edit : {0, 250, -300}) {
    spent["2023-12"] = 370 + edit;
    for (int i = 0; i < 14; ++i) {
      const Month m = M("2023-11").Plus(i);
      const int64_t carried = plain_carried(m);
      const int64_t s = spent[m.Text()];
      EXPECT_EQ("1000 " + std::to_string(carried) + " " + std::to_string(1000 + carried) + " " +
                    std::to_string(s) + " " + std::to_string(1000 + carried - s),
                Walk(settings, m.Text(), spent))
          << m.Text() << " edit " << edit;
    }
  }
}

TEST(BudgetWalkTest, CarryOlderThan1200MonthsIsNotRead) {
  const std::vector<BudgetSetting> settings = {Setting("1900-01", 10, Rollover::kBoth)};
  EXPECT_EQ("2000-01", BudgetWalkStart(M("1900-01"), M("2099-12")).Text());
  EXPECT_EQ("1900-01", BudgetWalkStart(M("1900-01"), M("1999-12")).Text());
  // 1,200 months walked, the first carrying nothing in.
  EXPECT_EQ("10 11990 12000 0 12000", Walk(settings, "2099-12", {}));
  EXPECT_EQ("10 11990 12000 0 12000", Walk(settings, "1999-12", {}));
}

TEST(BudgetWalkTest, SumsBeyond64BitsAreRefused) {
  const std::vector<BudgetSetting> settings = {Setting("2024-01", 10, Rollover::kBoth)};
  const int64_t huge = std::numeric_limits<int64_t>::min();
  EXPECT_EQ("integer overflow", Walk(settings, "2024-01", {{"2024-01", huge}}));
}

}  // namespace
}  // namespace mavrel::application
