/*
 * Checks the system clock through the domain's day helpers under fixed zones, so the expected
 * strings do not depend on the machine's own zone. Each ScopedLocalZone must be alive while the
 * clock is asked, since the clock keeps no zone itself.
 */
#include "infrastructure/clock/system_clock.hpp"

#include <gtest/gtest.h>

#include "domain/entity/time.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::infrastructure::clock {
namespace {

using domain::EndOfLocalDay;
using domain::LocalMidnight;
using domain::entity::FormatJson;
using domain::entity::FormatStored;
using domain::entity::Time;

TEST(SystemClockTest, MidnightAndEndOfDayUseTheLocalOffset) {
  const platform::ScopedLocalZone zone("Asia/Shanghai");
  const SystemClock clock;
  const auto start = LocalMidnight(clock, 2024, 5, 1);
  ASSERT_TRUE(start);
  EXPECT_EQ("2024-05-01T00:00:00+08:00", FormatStored(*start));
  const Time end = EndOfLocalDay(clock, *start);
  EXPECT_EQ("2024-05-01T23:59:59.999999999+08:00", FormatJson(end));
  // Even in a leap year February has no 30th: the result is empty, not a date rolled over to March
  // 1.
  EXPECT_FALSE(LocalMidnight(clock, 2024, 2, 30));
}

TEST(SystemClockTest, DaylightSavingOffsetsFollowTheDate) {
  const platform::ScopedLocalZone zone("America/New_York");
  const SystemClock clock;
  EXPECT_EQ("2024-07-01T00:00:00-04:00", FormatStored(*LocalMidnight(clock, 2024, 7, 1)));
  EXPECT_EQ("2024-01-01T00:00:00-05:00", FormatStored(*LocalMidnight(clock, 2024, 1, 1)));
  // The spring-forward day starts in winter time and ends in summer time.
  const Time start = *LocalMidnight(clock, 2024, 3, 10);
  EXPECT_EQ("2024-03-10T00:00:00-05:00", FormatStored(start));
  // The end takes its own offset: going from -05:00 to -04:00, this day lasts 23 hours.
  EXPECT_EQ("2024-03-10T23:59:59-04:00", FormatStored(EndOfLocalDay(clock, start)));
}

TEST(SystemClockTest, NowCarriesTheLocalOffset) {
  const SystemClock clock;
  {
    // The block ends this zone before UTC is set; the same clock object must follow both.
    const platform::ScopedLocalZone zone("Asia/Shanghai");
    EXPECT_EQ(8 * 3600, clock.Now().offset_seconds);
  }
  const platform::ScopedLocalZone zone("UTC");
  EXPECT_EQ(0, clock.Now().offset_seconds);
}

}  // namespace
}  // namespace mavrel::infrastructure::clock
