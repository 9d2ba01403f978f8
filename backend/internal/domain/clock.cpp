/*
 * Turns calendar dates into instants through the Clock passed in. The offset is looked up at the
 * resulting instant, so a day on which the zone changes its offset gets the one in force at that
 * moment.
 */
#include "domain/clock.hpp"

namespace mavrel::domain {

std::optional<entity::Time> LocalMidnight(const Clock& clock, int64_t year, int month, int day) {
  if (!base::IsValidDate(year, month, day)) return std::nullopt;
  const auto unix = clock.LocalToUnix({year, month, day, 0, 0, 0});
  if (!unix) return std::nullopt;
  return entity::Time{*unix, 0, clock.LocalOffsetAt(*unix)};
}

entity::Time EndOfLocalDay(const Clock& clock, const entity::Time& t) {
  const base::CivilTime c = entity::ToCivil(t);
  const base::CivilTime last_second{c.year, c.month, c.day, 23, 59, 59};
  const auto unix = clock.LocalToUnix(last_second);
  // When the zone gives no answer, the last second is read in the offset of `t` itself, so the
  // caller still gets a time.
  if (!unix) return entity::FromCivil(last_second, 999'999'999, t.offset_seconds);
  return entity::Time{*unix, 999'999'999, clock.LocalOffsetAt(*unix)};
}

}  // namespace mavrel::domain
