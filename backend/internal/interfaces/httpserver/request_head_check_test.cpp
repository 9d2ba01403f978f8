/*
 * Runs CheckRequestHead over a table of request heads and compares the status and body of each
 * refusal, or expects none.
 */
#include "interfaces/httpserver/request_head_check.hpp"

#include <gtest/gtest.h>

namespace mavrel::interfaces::httpserver {
namespace {

using Fields = std::vector<std::pair<std::string_view, std::string_view>>;

// The rows cover both verdicts and their limits. "xchunked" must fail, so the coding is compared
// whole; two fields of "chunked" must fail, so codings add up across fields. An HTTP/1.0 head may
// lack Host, but two Host fields are refused in either version.
TEST(RequestHeadCheckTest, RefusesFramingAndHostFaults) {
  const struct {
    unsigned version;
    Fields fields;
    int status;  // 0: served
    std::string body;
  } cases[] = {
      {11, {{"Host", "h"}}, 0, ""},
      {11, {{"Host", "h"}, {"Transfer-Encoding", "chunked"}}, 0, ""},
      {11, {{"host", "h"}, {"transfer-encoding", " Chunked "}}, 0, ""},
      {10, {}, 0, ""},
      {11, {{"Host", "h"}, {"Transfer-Encoding", "gzip"}}, 501, "Unsupported transfer encoding"},
      {11,
       {{"Host", "h"}, {"Transfer-Encoding", "xchunked"}},
       501,
       "Unsupported transfer encoding"},
      {11,
       {{"Host", "h"}, {"Transfer-Encoding", "chunked, identity"}},
       501,
       "Unsupported transfer encoding"},
      {11,
       {{"Host", "h"}, {"Transfer-Encoding", "gzip, chunked"}},
       501,
       "Unsupported transfer encoding"},
      {11,
       {{"Host", "h"}, {"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}},
       501,
       "Unsupported transfer encoding"},
      {11, {{"Host", "h"}, {"Transfer-Encoding", ""}}, 501, "Unsupported transfer encoding"},
      {10, {{"Transfer-Encoding", "gzip"}}, 501, "Unsupported transfer encoding"},
      {11, {}, 400, "400 Bad Request: missing required Host header"},
      {11, {{"Host", "h"}, {"HOST", "h"}}, 400, "400 Bad Request: too many Host headers"},
      {10, {{"Host", "a"}, {"Host", "b"}}, 400, "400 Bad Request: too many Host headers"},
  };
  for (const auto& c : cases) {
    const std::optional<Refusal> got = CheckRequestHead(c.version, c.fields);
    if (c.status == 0) {
      // The streamed text is evaluated only when the expectation fails, that is when a refusal
      // exists, so an empty optional is not dereferenced.
      EXPECT_FALSE(got) << got->body;
      continue;
    }
    // ASSERT rather than EXPECT: the lines below dereference the refusal.
    ASSERT_TRUE(got) << c.body;
    EXPECT_EQ(c.status, got->status);
    EXPECT_EQ(c.body, got->body);
  }
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
