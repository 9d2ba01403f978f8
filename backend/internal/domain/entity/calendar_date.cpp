/*
 * Converts between year, month and day, the text form and the day count. Parsing goes through
 * DateOf, so both ways in refuse a day that does not exist.
 */
#include "domain/entity/calendar_date.hpp"

#include <fmt/format.h>

#include "base/calendar.hpp"

namespace mavrel::domain::entity {
namespace {

// The digits of text[at, at + width) as a number; nullopt when one is not a digit.
std::optional<int> Digits(std::string_view text, size_t at, size_t width) {
  // Does not check the length: the text must reach at + width, which ParseCalendarDate ensures by
  // testing the size first.
  int value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<CalendarDate> DateOf(int64_t year, int month, int day) {
  if (!base::IsValidDate(year, month, day)) return std::nullopt;
  return CalendarDate{base::DaysFromCivil(year, month, day)};
}

std::optional<CalendarDate> ParseCalendarDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  if (!year || !month || !day) return std::nullopt;
  // The digits alone do not make a date: "2023-02-29" gets this far and is refused by DateOf.
  return DateOf(*year, *month, *day);
}

std::string FormatCalendarDate(CalendarDate date) {
  int64_t year = 0;
  int month = 0;
  int day = 0;
  base::CivilFromDays(date.days, &year, &month, &day);
  return fmt::format("{:04d}-{:02d}-{:02d}", year, month, day);
}

}  // namespace mavrel::domain::entity
