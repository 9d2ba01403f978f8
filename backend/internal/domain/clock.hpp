#pragma once

#include <cstdint>
#include <optional>

#include "base/calendar.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::domain {

// The clock and the local zone the rules read: the entry supplies the
// system's own, tests a fixed one.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant, expressed in the local zone's offset.
  virtual entity::Time Now() const = 0;
  // The local zone's offset east of UTC, in seconds, at the given instant.
  virtual int32_t LocalOffsetAt(int64_t unix_seconds) const = 0;
  // The instant at which the local wall clock reads `wall`; nullopt when the
  // zone cannot tell.
  virtual std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const = 0;
};

// Midnight at the start of the given date in the clock's local zone;
// nullopt when the date does not exist.
std::optional<entity::Time> LocalMidnight(const Clock& clock, int64_t year, int month, int day);
// The calendar date of `t` (as its own offset reads it) at 23:59:59.999999999
// in the clock's local zone, with the offset in force at that moment.
entity::Time EndOfLocalDay(const Clock& clock, const entity::Time& t);

}  // namespace mavrel::domain
