/*
 * Checks the schedule arithmetic from two sides: a table of chosen dates around month ends, leap
 * years and year ends, and a sweep comparing NthDate with PlainNth, a second calculation on the
 * std::chrono calendar. ForEachDate is then tested over windows, with Visited gathering the dates
 * as text, and with a count, an end or a visitor's error cutting the walk short. Dates are written
 * as texts and read by D, so these tests also rely on ParseCalendarDate, whose refusals the last
 * test covers.
 */
#include "domain/recurrence.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace mavrel::domain {
namespace {

namespace chrono = std::chrono;
using entity::CalendarDate;
using entity::RepeatUnit;
using entity::Schedule;

CalendarDate D(std::string_view text) { return entity::ParseCalendarDate(text).value(); }

// With neither end nor count the schedule never runs out, so a walk over it stops only at the
// window's end or on an error. Tests that need a limit set it on the result.
Schedule Every(std::string_view start, int64_t every, RepeatUnit unit) {
  return Schedule{D(start), every, unit, std::nullopt, std::nullopt};
}

// The same date by the standard library's calendar: whole months added to
// the year and month, a day the month lacks moved to its last day.
CalendarDate PlainNth(const Schedule& s, int64_t n) {
  // CalendarDate's days and sys_days both count from 1970-01-01, so the number passes over
  // unconverted in either direction.
  const chrono::sys_days start{chrono::days{s.start.days}};
  switch (s.unit) {
    case RepeatUnit::kDay:
      return CalendarDate{(start + chrono::days{n * s.every}).time_since_epoch().count()};
    case RepeatUnit::kWeek:
      return CalendarDate{(start + chrono::weeks{n * s.every}).time_since_epoch().count()};
    default: {
      const chrono::months step{s.unit == RepeatUnit::kYear ? 12 * s.every : s.every};
      // Adding months leaves the day number alone: 2024-01-31 plus one month is 2024-02-31, for
      // which ok() is false, and the month's last day is taken instead. All n steps are added to
      // the start at once, so a shortened day does not carry into later months.
      const chrono::year_month_day ymd = chrono::year_month_day{start} + step * n;
      const chrono::year_month_day_last last{ymd.year(), chrono::month_day_last{ymd.month()}};
      const chrono::sys_days day = ymd.ok() ? chrono::sys_days{ymd} : chrono::sys_days{last};
      return CalendarDate{day.time_since_epoch().count()};
    }
  }
}

TEST(RecurrenceTest, DatesOfTheCalendarsHardCases) {
  struct Case {
    const char* start;
    int64_t every;
    RepeatUnit unit;
    int64_t n;
    const char* want;
  };
  // NthDate counts months from year 0: August 2024 is 2024 * 12 + 7 = 24295, and two steps of
  // three months give 24301 = 2025 * 12 + 1, February 2025, where the 30th becomes the 28th. The
  // third step lands in May, on the 30th again.
  const Case cases[] = {
      // Month ends: clamped in short months, back on the 31st in long ones.
      {"2024-01-31", 1, RepeatUnit::kMonth, 1, "2024-02-29"},
      {"2024-01-31", 1, RepeatUnit::kMonth, 2, "2024-03-31"},
      {"2024-01-31", 1, RepeatUnit::kMonth, 3, "2024-04-30"},
      {"2023-01-31", 1, RepeatUnit::kMonth, 1, "2023-02-28"},
      {"2023-01-31", 1, RepeatUnit::kMonth, 2, "2023-03-31"},
      {"2024-08-30", 3, RepeatUnit::kMonth, 2, "2025-02-28"},
      {"2024-08-30", 3, RepeatUnit::kMonth, 3, "2025-05-30"},
      {"2024-12-31", 2, RepeatUnit::kMonth, 1, "2025-02-28"},
      // Leap years, the century rule included.
      {"2024-02-29", 1, RepeatUnit::kYear, 1, "2025-02-28"},
      {"2024-02-29", 1, RepeatUnit::kYear, 4, "2028-02-29"},
      {"2096-02-29", 4, RepeatUnit::kYear, 1, "2100-02-28"},
      {"2096-02-29", 4, RepeatUnit::kYear, 2, "2104-02-29"},
      {"2000-02-29", 100, RepeatUnit::kYear, 1, "2100-02-28"},
      // Weeks and days across a year's end.
      {"2024-12-23", 2, RepeatUnit::kWeek, 1, "2025-01-06"},
      {"2024-12-30", 3, RepeatUnit::kWeek, 1, "2025-01-20"},
      {"2024-12-30", 3, RepeatUnit::kWeek, 17, "2025-12-22"},
      {"2024-12-31", 1, RepeatUnit::kDay, 1, "2025-01-01"},
      {"2023-03-01", 366, RepeatUnit::kDay, 1, "2024-03-01"},
      {"2024-03-01", 1, RepeatUnit::kDay, 0, "2024-03-01"},
  };
  for (const Case& c : cases) {
    const Schedule s = Every(c.start, c.every, c.unit);
    EXPECT_EQ(c.want, entity::FormatCalendarDate(NthDate(s, c.n)))
        << c.start << " every " << c.every << " " << RepeatUnitName(c.unit) << " n=" << c.n;
  }
}

TEST(RecurrenceTest, EveryDateAgreesWithThePlainCalendar) {
  const RepeatUnit units[] = {RepeatUnit::kDay, RepeatUnit::kWeek, RepeatUnit::kMonth,
                              RepeatUnit::kYear};
  // Starting on every day of a common and a leap year covers each month end of both. At 13 years a
  // step, n = 29 reaches 377 years on, past 2100, 2200 and 2300, which are not leap years.
  for (int64_t start = D("2023-01-01").days; start <= D("2024-12-31").days; ++start) {
    for (const RepeatUnit unit : units) {
      for (const int64_t every : {1, 2, 3, 6, 13}) {
        const Schedule s{CalendarDate{start}, every, unit, std::nullopt, std::nullopt};
        for (int64_t n = 0; n < 30; ++n) {
          // ASSERT ends the test at the first mismatch; one wrong rule could otherwise print many
          // thousands of failures.
          ASSERT_EQ(PlainNth(s, n), NthDate(s, n))
              << entity::FormatCalendarDate(s.start) << " every " << every << " "
              << RepeatUnitName(unit) << " n=" << n;
        }
      }
    }
  }
}

// The dates ForEachDate visits, as text.
std::vector<std::string> Visited(const Schedule& s, std::string_view from, std::string_view to) {
  std::vector<std::string> dates;
  // An empty Error tests false and lets the walk go on; the walk itself must also end without an
  // error.
  EXPECT_FALSE(ForEachDate(s, D(from), D(to), [&](CalendarDate d) {
    dates.push_back(entity::FormatCalendarDate(d));
    return base::Error();
  }));
  return dates;
}

TEST(RecurrenceTest, AWindowHoldsTheScheduleDatesWithinItsEndAndCount) {
  using V = std::vector<std::string>;
  Schedule monthly = Every("2024-01-31", 1, RepeatUnit::kMonth);
  // The walk begins at n = 1, one month after the start, and ends at n = 4, since 31 May is past
  // the window.
  EXPECT_EQ((V{"2024-02-29", "2024-03-31", "2024-04-30"}),
            Visited(monthly, "2024-02-01", "2024-05-29"));
  EXPECT_EQ(V{}, Visited(monthly, "2023-01-01", "2024-01-30"));
  monthly.count = 3;  // the 31st of January, February's last day, the 31st of March
  // The count runs from the schedule's start, not the window's, so the January date uses up one of
  // the three.
  EXPECT_EQ((V{"2024-02-29", "2024-03-31"}), Visited(monthly, "2024-02-01", "2024-12-31"));
  monthly.count.reset();
  // One day before the third date, so March drops out although the window runs on to 2030.
  monthly.end = D("2024-03-30");
  EXPECT_EQ((V{"2024-01-31", "2024-02-29"}), Visited(monthly, "2000-01-01", "2030-01-01"));

  // Far into a schedule the window starts at the right date, not at n = 0.
  const Schedule fortnightly = Every("2020-01-06", 2, RepeatUnit::kWeek);
  // The window opens 1814 days after the start, and 1814 / 14 rounds down to n = 129, 16 December,
  // which is skipped as too early. n = 130 gives 30 December, and n = 132 falls on 27 January, one
  // day past the window.
  EXPECT_EQ((V{"2024-12-30", "2025-01-13"}), Visited(fortnightly, "2024-12-24", "2025-01-26"));
  const Schedule daily = Every("2000-01-01", 1, RepeatUnit::kDay);
  EXPECT_EQ((V{"2024-02-28", "2024-02-29", "2024-03-01"}),
            Visited(daily, "2024-02-28", "2024-03-01"));
}

TEST(RecurrenceTest, AVisitsErrorStopsTheWalk) {
  int visits = 0;
  const base::Error stop = base::Error::New("stop");
  const base::Error err = ForEachDate(Every("2024-01-01", 1, RepeatUnit::kDay), D("2024-01-01"),
                                      D("2024-12-31"), [&](CalendarDate) {
                                        ++visits;
                                        return visits == 2 ? stop : base::Error();
                                      });
  // The visitor's own error must come back, with the remaining 364 days of the window unvisited.
  EXPECT_TRUE(err.Is(stop));
  EXPECT_EQ(2, visits);
}

TEST(RecurrenceTest, CalendarDateTexts) {
  EXPECT_EQ("2024-02-29", entity::FormatCalendarDate(D("2024-02-29")));
  // A valid date with a character after it is refused too, and so are full-width digits, which
  // take several bytes each in UTF-8.
  for (const char* bad : {"2023-02-29", "2024-13-01", "2024-1-01", "2024-01-01T", "２０２４-01-01",
                          "abcd-ef-gh", ""}) {
    EXPECT_FALSE(entity::ParseCalendarDate(bad)) << bad;
  }
}

}  // namespace
}  // namespace mavrel::domain
