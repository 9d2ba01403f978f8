/*
 * Checks which texts Month accepts, how it steps and counts days, and that a time is placed in a
 * month by its own offset.
 */
#include "domain/entity/month.hpp"

#include <gtest/gtest.h>

namespace mavrel::domain::entity {
namespace {

TEST(MonthTest, ParseTakesOnlyYearDashMonth) {
  struct Case {
    std::string_view text;
    std::string want;  // the month read back as text; empty: refused
  };
  // The refused rows break one rule or another: the month's range, year 0000, the length, the
  // dash, or a character that is not a digit. "+024-01" has the right length, so only the digit
  // check can catch it.
  const Case cases[] = {
      {"2024-01", "2024-01"},
      {"2024-12", "2024-12"},
      {"0001-01", "0001-01"},
      {"9999-12", "9999-12"},
      {"2024-00", ""},
      {"2024-13", ""},
      {"0000-05", ""},
      {"2024-1", ""},
      {"2024-011", ""},
      {"2024/01", ""},
      {"202a-01", ""},
      {"2024-01-01", ""},
      {"", ""},
      {" 2024-01", ""},
      {"+024-01", ""},
  };
  for (const Case& c : cases) {
    const auto month = Month::Parse(c.text);
    // The empty string can stand for a refusal because Text() is never empty for a parsed month.
    EXPECT_EQ(c.want, month ? month->Text() : "") << c.text;
  }
}

TEST(MonthTest, StepsAndDaysFollowTheCalendar) {
  // Holds December 2023, so a single step forward crosses the year's end.
  const Month jan = *Month::Parse("2023-12");
  EXPECT_EQ("2024-01", jan.Plus(1).Text());
  EXPECT_EQ("2022-12", jan.Plus(-12).Text());
  EXPECT_EQ(1, jan.Plus(1).Index() - jan.Index());
  struct Case {
    std::string_view month;
    int days;
  };
  // 1900 is divisible by 100 but not by 400 and has no leap day; 2000 is divisible by 400 and has
  // one.
  for (const Case& c : {Case{"2024-02", 29}, Case{"2023-02", 28}, Case{"1900-02", 28},
                        Case{"2000-02", 29}, Case{"2024-04", 30}, Case{"2024-12", 31}}) {
    EXPECT_EQ(c.days, Month::Parse(c.month)->Days()) << c.month;
  }
}

TEST(MonthTest, OfReadsTheTimesOwnOffset) {
  // 2024-01-31T23:30 at +08:00 is January there, February nowhere else.
  EXPECT_EQ("2024-01", Month::Of(ParseRfc3339("2024-01-31T23:30:00+08:00").value()).Text());
  EXPECT_EQ("2024-02", Month::Of(ParseRfc3339("2024-02-01T00:00:00-05:00").value()).Text());
}

}  // namespace
}  // namespace mavrel::domain::entity
