#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/calendar.hpp"
#include "base/error.hpp"

namespace mavrel::domain::entity {

// An instant with nanosecond precision together with the UTC offset in which
// it is expressed. The default value is the zero time, 0001-01-01 00:00:00 UTC.
struct Time {
  static constexpr int64_t kZeroUnixSeconds = -62135596800;

  int64_t unix_seconds = kZeroUnixSeconds;  // seconds since 1970-01-01T00:00:00Z
  int32_t nanos = 0;                        // 0 .. 999'999'999
  int32_t offset_seconds = 0;               // east of UTC

  bool IsZero() const { return unix_seconds == kZeroUnixSeconds && nanos == 0; }
  friend bool operator==(const Time&, const Time&) = default;
};

using base::CivilTime;

// The wall clock of `t` in its own offset.
CivilTime ToCivil(const Time& t);
// The time whose wall clock in `offset_seconds` is `c`.
Time FromCivil(const CivilTime& c, int32_t nanos, int32_t offset_seconds);

// RFC 3339 with whole seconds and the value's own offset ("Z" for zero);
// any fraction is dropped. This is the one form of times in the database.
std::string FormatStored(const Time& t);
// RFC 3339 with the fraction (trailing zeros removed) only when it is not
// zero; the form of times in JSON answers.
std::string FormatJson(const Time& t);
// Reads RFC 3339: YYYY-MM-DDTHH:MM:SS, optional fraction of 1-9 digits, and
// "Z" or a numeric offset. Keeps the written offset. The error names the text.
base::Result<Time> ParseRfc3339(std::string_view text);

}  // namespace mavrel::domain::entity
