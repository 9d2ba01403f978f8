#include "application/budget_pace.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mavrel::application {
namespace {

using domain::entity::Month;

// "share forecast per_day_left", "-" for an absent value.
std::string Pace(int64_t available, int64_t spent, std::string_view month, const Today& today) {
  const BudgetFigures f{available, 0, available, spent, available - spent};
  const BudgetPace p = PaceOf(f, Month::Parse(month).value(), today);
  std::string share = "-";
  if (p.share) {
    share = std::to_string(*p.share);
    share.erase(share.find_last_not_of('0') + 1);
    if (share.back() == '.') share.pop_back();
  }
  return share + " " + (p.forecast ? std::to_string(*p.forecast) : "-") + " " +
         std::to_string(p.per_day_left);
}

TEST(BudgetPaceTest, ByTheMonthsPlaceFromToday) {
  const Today june10{Month::Parse("2024-06").value(), 10};
  struct Case {
    int64_t available, spent;
    std::string_view month;
    std::string want;
  };
  const Case cases[] = {
      // Current month: 10 days gone, 21 left (today included) of 30.
      {3000, 1000, "2024-06", "0.3333 3000 95"},  // 2000 / 21 = 95.2 rounded down
      {3000, 1001, "2024-06", "0.3337 3003 95"},  // 1001 x 30 / 10 = 3003
      {3000, 3500, "2024-06", "1.1667 10500 0"},  // overspent: nothing left per day
      {0, 120, "2024-06", "- 360 0"},             // no share of nothing
      {-50, 0, "2024-06", "- 0 0"},
      // Past and future months: no forecast; per day 0 past, over all days ahead.
      {3100, 1000, "2024-05", "0.3226 - 0"},
      {3000, 0, "2024-07", "0 - 96"},  // 3000 / 31 = 96.8
      {3000, 4000, "2025-02", "1.3333 - 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.want, Pace(c.available, c.spent, c.month, june10)) << c.month << " " << c.spent;
  }
}

TEST(BudgetPaceTest, ForecastRoundsHalvesAwayFromZero) {
  // 7 days gone of February 2024's 29: spent x 29 / 7.
  const Today feb7{Month::Parse("2024-02").value(), 7};
  struct Case {
    int64_t spent, forecast;
  };
  // 7 x 29 / 7 = 29; 1 x 29 / 7 = 4.14; 2 x 29 / 7 = 8.29; 4 x 29 / 7 = 16.57.
  for (const Case& c : {Case{7, 29}, Case{1, 4}, Case{2, 8}, Case{4, 17}, Case{-4, -17}}) {
    const BudgetFigures f{100, 0, 100, c.spent, 100 - c.spent};
    EXPECT_EQ(c.forecast, PaceOf(f, feb7.month, feb7).forecast) << c.spent;
  }
  // Halves: 4 days gone of April's 30, spent x 7.5.
  const Today apr4{Month::Parse("2024-04").value(), 4};
  for (const Case& c : {Case{1, 8}, Case{3, 23}, Case{-1, -8}}) {
    const BudgetFigures f{100, 0, 100, c.spent, 100 - c.spent};
    EXPECT_EQ(c.forecast, PaceOf(f, apr4.month, apr4).forecast) << c.spent;
  }
  // The last day: the forecast is what was spent.
  const Today apr30{Month::Parse("2024-04").value(), 30};
  const BudgetFigures f{100, 0, 100, 77, 23};
  EXPECT_EQ(77, PaceOf(f, apr30.month, apr30).forecast);
  EXPECT_EQ(23, PaceOf(f, apr30.month, apr30).per_day_left);
}

}  // namespace
}  // namespace mavrel::application
