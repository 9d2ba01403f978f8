/*
 * Reads the clock and the local zone straight from the platform layer, with no Clock passed in.
 * Each local time it builds carries the offset in force at its own instant.
 */
#include "domain/entity/local_time.hpp"

#include "platform/platform.hpp"

namespace mavrel::domain::entity {

Time Now() {
  Time t;
  platform::NowUnix(&t.unix_seconds, &t.nanos);
  t.offset_seconds = platform::LocalOffsetAt(t.unix_seconds);
  return t;
}

std::optional<Time> LocalMidnight(int64_t year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  const auto unix = platform::LocalToUnix(year, month, day, 0, 0, 0);
  if (!unix) return std::nullopt;
  return Time{*unix, 0, platform::LocalOffsetAt(*unix)};
}

Time EndOfLocalDay(const Time& t) {
  const CivilTime c = ToCivil(t);
  const auto unix = platform::LocalToUnix(c.year, c.month, c.day, 23, 59, 59);
  // When the platform cannot place 23:59:59, the offset of `t` stands in, so there is a result
  // either way.
  if (!unix) return FromCivil({c.year, c.month, c.day, 23, 59, 59}, 999'999'999, t.offset_seconds);
  return Time{*unix, 999'999'999, platform::LocalOffsetAt(*unix)};
}

}  // namespace mavrel::domain::entity
