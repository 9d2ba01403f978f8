#pragma once

#include "domain/clock.hpp"

namespace mavrel::infrastructure::clock {

// The operating system's clock and local zone (on Windows the zone chosen in
// its settings, whatever TZ says). Has no state.
class SystemClock final : public domain::Clock {
 public:
  domain::entity::Time Now() const override;
  int32_t LocalOffsetAt(int64_t unix_seconds) const override;
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override;
};

}  // namespace mavrel::infrastructure::clock
