#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/calendar.hpp"

namespace mavrel::application::import {

// A date and time as a file writes it: the wall clock, and the UTC offset
// when the text names one.
struct WallTime {
  base::CivilTime civil;
  std::optional<int32_t> offset_seconds;
};

// Reads the forms bills and spreadsheets write: a date as YYYY-MM-DD or
// YYYY/M/D (month and day with one or two digits), then optionally a space
// or "T" and H:MM or H:MM:SS (hour with one or two digits), an ignored
// fraction of a second, and "Z" or ±HH:MM. A date alone is midnight.
// nullopt when the text has another form or names no real date or time.
std::optional<WallTime> ParseWallTime(std::string_view text);

}  // namespace mavrel::application::import
