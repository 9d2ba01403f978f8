#include "domain/recurrence.hpp"

#include <algorithm>

#include "base/calendar.hpp"

namespace mavrel::domain {
namespace {

using entity::CalendarDate;
using entity::RepeatUnit;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days per step for day and week units; 0 for the month-based ones.
int64_t DayStep(const entity::Schedule& s) {
  if (s.unit == RepeatUnit::kDay) return s.every;
  if (s.unit == RepeatUnit::kWeek) return s.every * 7;
  return 0;
}

// Months per step for month and year units.
int64_t MonthStep(const entity::Schedule& s) {
  return s.unit == RepeatUnit::kYear ? s.every * 12 : s.every;
}

// The months from year 0's January to the date's month.
int64_t MonthIndex(CalendarDate date, int* day) {
  int64_t year = 0;
  int month = 0;
  base::CivilFromDays(date.days, &year, &month, day);
  return year * 12 + (month - 1);
}

// The first n whose date may lie on or after `from` (never beyond it).
int64_t FirstCandidate(const entity::Schedule& s, CalendarDate from) {
  if (from <= s.start) return 0;
  if (const int64_t step = DayStep(s)) return FloorDiv(from.days - s.start.days, step);
  int ignored = 0;
  const int64_t months = MonthIndex(from, &ignored) - MonthIndex(s.start, &ignored);
  return std::max<int64_t>(0, FloorDiv(months, MonthStep(s)));
}

}  // namespace

CalendarDate NthDate(const entity::Schedule& s, int64_t n) {
  if (const int64_t step = DayStep(s)) return CalendarDate{s.start.days + n * step};
  int start_day = 0;
  const int64_t index = MonthIndex(s.start, &start_day) + n * MonthStep(s);
  const int64_t year = FloorDiv(index, 12);
  const int month = static_cast<int>(index - year * 12) + 1;
  const int day = std::min(start_day, base::DaysInMonth(year, month));
  return CalendarDate{base::DaysFromCivil(year, month, day)};
}

base::Error ForEachDate(const entity::Schedule& s, CalendarDate from, CalendarDate to,
                        const std::function<base::Error(CalendarDate)>& visit) {
  const CalendarDate last = s.end ? std::min(to, *s.end) : to;
  for (int64_t n = FirstCandidate(s, from); !s.count || n < *s.count; ++n) {
    const CalendarDate date = NthDate(s, n);
    if (date > last) break;
    if (date < from) continue;
    if (base::Error err = visit(date)) return err;
  }
  return {};
}

entity::Time OccurrenceTime(const Clock& clock, CalendarDate date, int minute_of_day) {
  base::CivilTime wall;
  base::CivilFromDays(date.days, &wall.year, &wall.month, &wall.day);
  wall.hour = minute_of_day / 60;
  wall.minute = minute_of_day % 60;
  if (const auto unix = clock.LocalToUnix(wall)) {
    // A wall clock the zone skips comes back moved; the day's own reading is kept then.
    const entity::Time at{*unix, 0, clock.LocalOffsetAt(*unix)};
    if (entity::ToCivil(at).hour == wall.hour) return at;
  }
  const base::CivilTime midnight{wall.year, wall.month, wall.day, 0, 0, 0};
  const auto start = clock.LocalToUnix(midnight);
  const int32_t offset = start ? clock.LocalOffsetAt(*start) : clock.Now().offset_seconds;
  return entity::FromCivil(wall, 0, offset);
}

CalendarDate LocalToday(const Clock& clock) {
  const base::CivilTime now = entity::ToCivil(clock.Now());
  return CalendarDate{base::DaysFromCivil(now.year, now.month, now.day)};
}

}  // namespace mavrel::domain
