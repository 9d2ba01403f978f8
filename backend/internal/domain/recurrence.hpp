#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/calendar_date.hpp"
#include "domain/entity/recurring_rule.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::domain {

// The n-th date of the schedule (n from 0), computed from its start and n
// alone, never from the date before: a start on the 29th–31st falls on the
// last day of a shorter month and back on its own day in a longer one (31
// Jan → 29 Feb → 31 Mar), and 29 Feb yearly falls on 28 Feb outside leap
// years. Ignores the schedule's end and count.
entity::CalendarDate NthDate(const entity::Schedule& schedule, int64_t n);

// Calls `visit` with every date of the schedule within [from, to], in
// ascending order, honouring its end and count; stops at the first error
// `visit` returns and returns it.
base::Error ForEachDate(const entity::Schedule& schedule, entity::CalendarDate from,
                        entity::CalendarDate to,
                        const std::function<base::Error(entity::CalendarDate)>& visit);

// The instant at which the clock's local wall clock reads `minute_of_day`
// on `date`, in the zone's offset of that moment; where the zone skips that
// time (a change to summer time), the same wall clock in the day's offset
// at midnight.
entity::Time OccurrenceTime(const Clock& clock, entity::CalendarDate date, int minute_of_day);

// The clock's local date today.
entity::CalendarDate LocalToday(const Clock& clock);

}  // namespace mavrel::domain
