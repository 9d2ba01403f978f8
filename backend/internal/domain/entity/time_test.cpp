/*
 * Checks Time's text forms and the civil-date arithmetic they rest on. Texts go in through
 * ParseRfc3339 and come back out through FormatStored or FormatJson, so parser and formatter are
 * checked against each other as well as against fixed strings. Accepted texts pass through
 * MustParse, while refused ones call the parser directly to look at its error. The last test
 * leaves Time aside and checks the day-number conversions in base.
 */
#include "domain/entity/time.hpp"

#include <gtest/gtest.h>

namespace mavrel::domain::entity {
namespace {

// A refused text fails the test without stopping it: the zero time is returned, so later
// comparisons still have a value to read.
Time MustParse(std::string_view text) {
  auto t = ParseRfc3339(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(Time{});
}

TEST(TimeTest, ZeroTimeFormats) {
  EXPECT_TRUE(Time{}.IsZero());
  EXPECT_EQ("0001-01-01T00:00:00Z", FormatStored(Time{}));
  EXPECT_EQ("0001-01-01T00:00:00Z", FormatJson(Time{}));
}

TEST(TimeTest, StoredFormDropsFractionAndKeepsOffset) {
  const Time t = MustParse("2024-05-01T20:05:09.75+08:00");
  EXPECT_EQ(750'000'000, t.nanos);
  EXPECT_EQ(8 * 3600, t.offset_seconds);
  EXPECT_EQ("2024-05-01T20:05:09+08:00", FormatStored(t));
  EXPECT_EQ("2024-05-01T20:05:09.75+08:00", FormatJson(t));
  // The same instant at offset 0: only the offset changes, so the printed clock moves back eight
  // hours, from 20:05:09 to 12:05:09.
  const Time utc{t.unix_seconds, t.nanos, 0};
  EXPECT_EQ("2024-05-01T12:05:09Z", FormatStored(utc));
}

TEST(TimeTest, ParseAcceptsTheRfc3339Forms) {
  struct Case {
    const char* text;
    const char* stored;
    int32_t nanos;
  };
  // Digits past the ninth are cut, not rounded: .999999999999 gives 999999999 nanos and the second
  // stays 09.
  const Case cases[] = {
      {"2024-05-01T12:05:09Z", "2024-05-01T12:05:09Z", 0},
      {"2024-05-01t12:05:09z", "2024-05-01T12:05:09Z", 0},
      {"2024-05-01T12:05:09+00:00", "2024-05-01T12:05:09Z", 0},
      {"2024-05-01T12:05:09-03:30", "2024-05-01T12:05:09-03:30", 0},
      {"2024-05-01T12:05:09.123456789+08:00", "2024-05-01T12:05:09+08:00", 123456789},
      {"2024-02-29T23:59:59.1Z", "2024-02-29T23:59:59Z", 100000000},
      {"2024-05-01T12:05:09.1234567891Z", "2024-05-01T12:05:09Z", 123456789},
      {"2024-05-01T12:05:09.999999999999+08:00", "2024-05-01T12:05:09+08:00", 999999999},
      {"0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z", 0},
  };
  for (const auto& c : cases) {
    const Time t = MustParse(c.text);
    EXPECT_EQ(c.stored, FormatStored(t)) << c.text;
    EXPECT_EQ(c.nanos, t.nanos) << c.text;
  }
}

TEST(TimeTest, ParseRefusesOtherForms) {
  for (const char* text :
       {"", "2024-05-01", "2024-05-01 12:05:09Z", "2024-05-01T12:05:09", "2024-02-30T00:00:00Z",
        "2024-13-01T00:00:00Z", "2024-05-01T24:00:00Z", "2024-05-01T12:05:09.Z",
        "2024-05-01T12:05:09+0800", "2024-05-01T12:05:09Zx", "24-05-01T12:05:09Z"}) {
    const auto t = ParseRfc3339(text);
    EXPECT_FALSE(t.has_value()) << text;
    if (!t) {
      EXPECT_NE(std::string::npos, t.error().Text().find(text)) << "error names the text";
    }
  }
}

TEST(TimeTest, JsonFractionTrimsTrailingZeros) {
  EXPECT_EQ("2024-05-01T12:05:09.5Z",
            FormatJson(Time{MustParse("2024-05-01T12:05:09Z").unix_seconds, 500'000'000, 0}));
  EXPECT_EQ("2024-05-01T12:05:09.000000001Z",
            FormatJson(Time{MustParse("2024-05-01T12:05:09Z").unix_seconds, 1, 0}));
}

TEST(TimeTest, CivilRoundTripAcrossEras) {
  // Day numbers count from 1970-01-01: -719162 is 0001-01-01 (-62135596800 / 86400), -1 is the
  // last day of 1969 and 2932896 is 9999-12-31.
  for (int64_t days : {-719162LL, -1LL, 0LL, 1LL, 19844LL, 2932896LL}) {
    int64_t y = 0;
    int m = 0;
    int d = 0;
    base::CivilFromDays(days, &y, &m, &d);
    EXPECT_EQ(days, base::DaysFromCivil(y, m, d));
  }
  EXPECT_FALSE(base::IsValidDate(2023, 2, 29));
  EXPECT_TRUE(base::IsValidDate(2024, 2, 29));
  EXPECT_FALSE(base::IsValidDate(1900, 2, 29));
  EXPECT_TRUE(base::IsValidDate(2000, 2, 29));
}

}  // namespace
}  // namespace mavrel::domain::entity
