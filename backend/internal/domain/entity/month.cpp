/*
 * Maps months to and from a single count, (year - 1) * 12 + month - 1, so that stepping past a
 * year's end is plain addition.
 */
#include "domain/entity/month.hpp"

#include <fmt/format.h>

#include "base/calendar.hpp"

namespace mavrel::domain::entity {

std::optional<Month> Month::Parse(std::string_view text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  int64_t digits = 0;  // YYYYMM
  for (const size_t i : {0, 1, 2, 3, 5, 6}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    digits = digits * 10 + (text[i] - '0');
  }
  const int64_t year = digits / 100;
  const int64_t month = digits % 100;
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  // "2024-01" leaves digits at 202401, so year is 2024, month is 1 and the index is 2023 * 12 + 0
  // = 24276.
  return Month((year - 1) * 12 + month - 1);
}

Month Month::Of(const Time& t) {
  const base::CivilTime c = ToCivil(t);
  return Month((c.year - 1) * 12 + c.month - 1);
}

int Month::Days() const {
  // The day before the first of the next month.
  const Month next = Plus(1);
  // For 2024-02 this counts from February 1 to March 1, which gives 29; the calendar's day count
  // takes care of leap years.
  return static_cast<int>(base::DaysFromCivil(next.Year(), next.Number(), 1) -
                          base::DaysFromCivil(Year(), Number(), 1));
}

std::string Month::Text() const { return fmt::format("{:04}-{:02}", Year(), Number()); }

}  // namespace mavrel::domain::entity
