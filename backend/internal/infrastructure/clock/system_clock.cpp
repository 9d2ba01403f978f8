/*
 * Answers the domain's clock questions by passing them to the platform layer.
 */
#include "infrastructure/clock/system_clock.hpp"

#include "platform/platform.hpp"

namespace mavrel::infrastructure::clock {

domain::entity::Time SystemClock::Now() const {
  domain::entity::Time t;
  platform::NowUnix(&t.unix_seconds, &t.nanos);
  // Looks up the offset for the second just read, so time and offset agree even if the zone
  // changes its offset in between.
  t.offset_seconds = platform::LocalOffsetAt(t.unix_seconds);
  return t;
}

int32_t SystemClock::LocalOffsetAt(int64_t unix_seconds) const {
  return platform::LocalOffsetAt(unix_seconds);
}

std::optional<int64_t> SystemClock::LocalToUnix(const base::CivilTime& wall) const {
  return platform::LocalToUnix(wall.year, wall.month, wall.day, wall.hour, wall.minute,
                               wall.second);
}

}  // namespace mavrel::infrastructure::clock
