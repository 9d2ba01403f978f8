#pragma once

// A clock for the fuzz targets: always the same instant in a zone fixed at
// UTC+8, so that a run depends on its input only.

#include "base/calendar.hpp"
#include "domain/clock.hpp"

namespace mavrel::fuzz {

class FixedClock final : public domain::Clock {
 public:
  static constexpr int32_t kOffset = 8 * 3600;

  domain::entity::Time Now() const override {
    domain::entity::Time t;
    t.unix_seconds = 1'717'200'000;  // 2024-06-01 08:00:00 +08:00
    t.offset_seconds = kOffset;
    return t;
  }
  int32_t LocalOffsetAt(int64_t) const override { return kOffset; }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    return base::SecondsFromCivil(wall) - kOffset;
  }
};

}  // namespace mavrel::fuzz
