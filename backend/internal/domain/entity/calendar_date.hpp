#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mavrel::domain::entity {

// A day of the proleptic Gregorian calendar, with no time and no zone: the
// date a recurring entry falls on. Held as days since 1970-01-01, so that
// adding days and comparing are plain integer work.
struct CalendarDate {
  int64_t days = 0;

  friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};

// The date of year, month and day; nullopt when that day does not exist.
std::optional<CalendarDate> DateOf(int64_t year, int month, int day);
// Reads exactly "YYYY-MM-DD" of a day that exists; nullopt for anything else.
std::optional<CalendarDate> ParseCalendarDate(std::string_view text);
// "YYYY-MM-DD"; years beyond 0000–9999 are not written by this program.
std::string FormatCalendarDate(CalendarDate date);

}  // namespace mavrel::domain::entity
