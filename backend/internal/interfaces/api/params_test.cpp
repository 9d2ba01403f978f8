/*
 * Checks the parameter readers mostly through tables that pair an input text with the expected
 * outcome written as a string. Turning results into strings lets one comparison cover both status
 * and value, and each table failure prints the input. The date tests hold a ScopedLocalZone while
 * they parse, because the expected offsets depend on the local zone.
 */
#include "interfaces/api/params.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/entity/time.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::interfaces::api {
namespace {

using platform::ScopedLocalZone;

// Success shows as the bare number and a failure as its kind plus the value left behind, so the
// table also pins the clamped value: "range 9223372036854775807".
std::string Show(const ParsedInt& p) {
  switch (p.status) {
    case ParsedInt::Status::kOk:
      return std::to_string(p.value);
    case ParsedInt::Status::kRange:
      return "range " + std::to_string(p.value);
    case ParsedInt::Status::kSyntax:
      return "syntax " + std::to_string(p.value);
  }
  return "?";
}

TEST(ParseDecimalParam, Table) {
  // The rows around both ends of the 64-bit range differ by one, to catch an error in the overflow
  // test. The Arabic-Indic digit fails because its UTF-8 bytes lie outside '0' to '9'.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"7", "7"},
      {"+7", "7"},
      {"007", "7"},
      {"-3", "-3"},
      {"-0", "0"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "range 9223372036854775807"},
      {"-9223372036854775809", "range -9223372036854775808"},
      {"99999999999999999999999", "range 9223372036854775807"},
      {"", "syntax 0"},
      {"+", "syntax 0"},
      {"-", "syntax 0"},
      {"7a", "syntax 0"},
      {"1.5", "syntax 0"},
      {" 7", "syntax 0"},
      {"1_000", "syntax 0"},
      {"0x10", "syntax 0"},
      {"٣", "syntax 0"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(want, Show(ParseDecimalParam(text))) << text;
}

TEST(ParsePathId, ReadsThePathValue) {
  httpserver::Request r;
  r.path_values["id"] = "+42";
  EXPECT_EQ(42, ParsePathId(r));
  r.path_values["id"] = "abc";
  EXPECT_EQ(std::nullopt, ParsePathId(r));
  // A request without any id must read like a malformed one.
  r.path_values.clear();
  EXPECT_EQ(std::nullopt, ParsePathId(r));
}

TEST(ParseDate, Table) {
  ScopedLocalZone zone("Asia/Shanghai");
  const infrastructure::clock::SystemClock clock;
  // 2024 is a leap year and 2023 is not, hence the two answers for 29 February. "+024-02-01" has
  // the right length and dashes, so only the digit check can refuse it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2024-02-29", "2024-02-29T00:00:00+08:00"},
      {"2024-05-01", "2024-05-01T00:00:00+08:00"},
      {"1999-12-31", "1999-12-31T00:00:00+08:00"},
      {"2023-02-29", "bad"},
      {"2024-02-30", "bad"},
      {"2024-04-31", "bad"},
      {"2024-13-01", "bad"},
      {"2024-00-10", "bad"},
      {"2024-01-00", "bad"},
      {"2024-2-1", "bad"},
      {"24-02-01", "bad"},
      {"2024/02/01", "bad"},
      {"2024-02-01 ", "bad"},
      {" 2024-02-01", "bad"},
      {"2024-02-01T00:00:00Z", "bad"},
      {"+024-02-01", "bad"},
      {"", "bad"},
  };
  for (const auto& [text, want] : cases) {
    const auto got = ParseDate(text, clock);
    EXPECT_EQ(want, got ? domain::entity::FormatJson(*got) : "bad") << text;
  }
}

TEST(ParseDate, EndOfDayIsTheLastNanosecondOfTheLocalDate) {
  // One clock serves both zones below, so it has to follow the zone in force at each call, not the
  // one at its construction.
  const infrastructure::clock::SystemClock clock;
  {
    ScopedLocalZone zone("Asia/Shanghai");
    EXPECT_EQ(
        "2024-05-31T23:59:59.999999999+08:00",
        domain::entity::FormatJson(domain::EndOfLocalDay(clock, *ParseDate("2024-05-31", clock))));
  }
  {
    // The day the clocks go forward starts at -05:00 and ends at -04:00.
    ScopedLocalZone zone("America/New_York");
    // This day lasts 23 hours: adding 24 to its start would land at 01:00 on the 11th, so the end
    // must come from the calendar.
    const auto start = *ParseDate("2024-03-10", clock);
    EXPECT_EQ("2024-03-10T00:00:00-05:00", domain::entity::FormatJson(start));
    EXPECT_EQ("2024-03-10T23:59:59.999999999-04:00",
              domain::entity::FormatJson(domain::EndOfLocalDay(clock, start)));
  }
}

}  // namespace
}  // namespace mavrel::interfaces::api
