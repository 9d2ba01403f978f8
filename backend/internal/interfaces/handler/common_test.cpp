/*
 * Pins down the shared handler helpers, mostly through tables of input and expected text. Results
 * become strings first, through Show or FormatJSON, so one comparison covers both the status and
 * the value and a failing row prints readably. The date tests hold a LocalZone while they run,
 * because parseDate and endOfDay work in the process's local zone.
 */
#include "interfaces/handler/common.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/errors.hpp"
#include "domain/entity/time.hpp"
#include "interfaces/handler/fake_response.hpp"
#include "interfaces/handler/local_zone.hpp"
#include "interfaces/handler/query.hpp"

namespace mavrel::interfaces::handler {
namespace {

using domain::Error;

using apitest::LocalZone;

std::string Show(const ParsedInt& p) {
  switch (p.status) {
    case ParsedInt::Status::kOk:
      return std::to_string(p.value);
    case ParsedInt::Status::kRange:
      return "range " + std::to_string(p.value);
    case ParsedInt::Status::kSyntax:
      return "syntax " + std::to_string(p.value);
  }
  // Reached only by a status outside the enum; it gives the function a return on every path.
  return "?";
}

TEST(ParseInt64, Table) {
  // The rows at the ends of the range sit one apart: each extreme parses, and one step further
  // reports a range fault with that extreme as its value. The last row is a digit from another
  // script, whose bytes are not between '0' and '9'.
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
  for (const auto& [text, want] : cases) EXPECT_EQ(want, Show(parseInt64(text))) << text;
}

TEST(ParseID, ReadsThePathValue) {
  httpserver::Request r;
  r.path_values["id"] = "+42";
  EXPECT_EQ(42, parseID(r));
  r.path_values["id"] = "abc";
  EXPECT_EQ(std::nullopt, parseID(r));
  // A missing id ends like a malformed one, so handlers need a single test for both.
  r.path_values.clear();
  EXPECT_EQ(std::nullopt, parseID(r));
}

TEST(ParseDate, Table) {
  // Fixes the offset at +08:00, so the expected text does not depend on the machine's own zone.
  LocalZone zone("Asia/Shanghai");
  // 2024 is a leap year and 2023 is not, which separates the two rows for 29 February.
  // "+024-02-01" has the right length and dashes and fails only on its first character.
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
    const auto got = parseDate(text);
    EXPECT_EQ(want, got ? domain::entity::FormatJSON(*got) : "bad") << text;
  }
}

TEST(EndOfDay, LastNanosecondOfTheLocalDate) {
  {
    LocalZone zone("Asia/Shanghai");
    EXPECT_EQ("2024-05-31T23:59:59.999999999+08:00",
              domain::entity::FormatJSON(endOfDay(*parseDate("2024-05-31"))));
  }
  {
    // The day the clocks go forward starts at -05:00 and ends at -04:00.
    LocalZone zone("America/New_York");
    const auto start = *parseDate("2024-03-10");
    EXPECT_EQ("2024-03-10T00:00:00-05:00", domain::entity::FormatJSON(start));
    // This day lasts 23 hours. Adding 24 hours to the start would land at 01:00 on 11 March, so
    // the end has to come from the calendar date, not from a duration.
    EXPECT_EQ("2024-03-10T23:59:59.999999999-04:00", domain::entity::FormatJSON(endOfDay(start)));
  }
}

TEST(HttpErrorToStatus, ByIdentityNotText) {
  using namespace application;
  // Builds an error with a longer text around `e`, so a row passes only if the lookup sees through
  // the wrapping.
  const auto wrap = [](const Error& e, std::string_view tail) {
    return Error::Wrap(e, e.Text() + std::string(tail));
  };
  // One row is wrapped twice, to show that the search goes deeper than one layer.
  const std::vector<std::pair<Error, int>> cases = {
      {wrap(ErrCategoryNotFound(), ": 42"), 404},
      {wrap(ErrTxnNotFound(), ": 7"), 404},
      {wrap(ErrCategoryInUse(), " (引用流水 3 条)"), 409},
      {ErrCategoryNameEmpty(), 400},
      {ErrCategoryTypeInvalid(), 400},
      {ErrTxnTypeInvalid(), 400},
      {ErrAmountInvalid(), 400},
      {ErrTxnCategoryNotFound(), 400},
      {Error::Wrap(wrap(ErrTxnCategoryNotFound(), ": 9"), "outer"), 400},
      {Error::New("分类不存在"), 500},  // same text, another value
      {Error::New("disk I/O error"), 500},
  };
  for (const auto& [err, status] : cases) EXPECT_EQ(status, httpErrorToStatus(err)) << err.Text();
}

TEST(WriteJSON, OneWriteWithContentTypeAndLineFeed) {
  FakeResponse w;
  // Set beforehand to show that the answer replaces an earlier content type.
  w.SetHeader("Content-Type", "text/plain");
  writeErr(w, 418, "坏<请求>");
  EXPECT_EQ(418, w.status);
  EXPECT_EQ("application/json; charset=utf-8", w.Header("Content-Type"));
  EXPECT_EQ("{\"error\":\"坏\\u003c请求\\u003e\"}\n", w.body);
  EXPECT_EQ(1, w.writes);
}

TEST(Query, FirstValueFormDecoding) {
  // A plus sign decodes to a space and %2B to a plus. The first of several values wins even when
  // it is empty, as for "e". The pairs with a broken escape or a semicolon read as if they were
  // absent.
  const Query q("type=%E9%A4%90+x&a=1&a=2&e=&e=late&bad=%zz&ok=%41&semi;colon=1&flag&=v&b=%2B");
  EXPECT_EQ("餐 x", q.Get("type"));
  EXPECT_EQ("1", q.Get("a"));
  EXPECT_EQ("", q.Get("e"));
  EXPECT_EQ("", q.Get("bad"));
  EXPECT_EQ("A", q.Get("ok"));
  EXPECT_EQ("", q.Get("semi"));
  EXPECT_EQ("", q.Get("flag"));
  EXPECT_EQ("v", q.Get(""));
  EXPECT_EQ("+", q.Get("b"));
  EXPECT_EQ("", q.Get("missing"));
}

}  // namespace
}  // namespace mavrel::interfaces::handler
