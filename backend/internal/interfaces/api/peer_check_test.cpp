/*
 * Runs the check in front of a small handler that counts its calls, one table row per request. A
 * row passes when the inner handler ran once and its status came through, and is refused when that
 * handler never ran and the 403 carries the JSON error body. Rows differ in as little as a port, a
 * scheme or a path prefix, to pin where each rule begins and ends.
 */
#include "interfaces/api/peer_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::api {
namespace {

struct Case {
  std::string method;
  std::string path;
  // nullopt leaves the header out, while an empty string sends it empty; for Host the first passes
  // and the second is refused.
  std::optional<std::string> host;
  std::optional<std::string> origin;
  bool passes;
};

TEST(WithLocalPeerCheck, HostAndOrigin) {
  // "/apix" and "/api" mark the edge of the guarded paths: the first may carry a foreign Origin on
  // a POST, the second may not. The target ending in "?x" shows that the authority stops at the
  // question mark.
  const std::vector<Case> cases = {
      {"GET", "/api/categories", "127.0.0.1:18080", std::nullopt, true},
      {"GET", "/api/categories", "localhost:18080", std::nullopt, true},
      {"GET", "/", std::nullopt, std::nullopt, true},
      {"GET", "/", "evil.example:18080", std::nullopt, false},
      {"GET", "/api/categories", "127.0.0.1", std::nullopt, false},
      {"GET", "/api/categories", "127.0.0.1:18081", std::nullopt, false},
      {"GET", "/api/categories", "", std::nullopt, false},
      // Origin counts only for changes under /api.
      {"POST", "/api/transactions", "127.0.0.1:18080", "http://127.0.0.1:18080", true},
      {"PUT", "/api/categories/1", "localhost:18080", "http://localhost:18080", true},
      {"DELETE", "/api/categories/1", "127.0.0.1:18080", std::nullopt, true},
      {"POST", "/api/transactions", "127.0.0.1:18080", "http://evil.example", false},
      {"PUT", "/api/categories/1", "127.0.0.1:18080", "null", false},
      {"DELETE", "/api/transactions/1", "127.0.0.1:18080", "https://127.0.0.1:18080", false},
      {"POST", "/api", "127.0.0.1:18080", "http://evil.example", false},
      {"GET", "/api/export/csv", "127.0.0.1:18080", "http://evil.example", true},
      {"PATCH", "/api/categories/1", "127.0.0.1:18080", "http://evil.example", true},
      {"POST", "/apix", "127.0.0.1:18080", "http://evil.example", true},
      {"POST", "/", "127.0.0.1:18080", "http://evil.example", true},
      // An absolute-form target names the server in place of the Host header.
      {"GET", "http://evil.example/api/categories", "127.0.0.1:18080", std::nullopt, false},
      {"GET", "http://user@127.0.0.1:18080/", "127.0.0.1:18080", std::nullopt, false},
      {"GET", "http://127.0.0.1:18081?x", "127.0.0.1:18080", std::nullopt, false},
      {"GET", "http://127.0.0.1:18080/api/categories", "127.0.0.1:18080", std::nullopt, true},
      {"GET", "http://localhost:18080", "localhost:18080", std::nullopt, true},
  };
  for (const Case& c : cases) {
    int reached = 0;
    const auto handler =
        WithLocalPeerCheck([&](httpserver::ResponseWriter& w, const httpserver::Request&) {
          ++reached;
          // The check itself does not send 299, so seeing it proves that the answer came from the
          // inner handler.
          w.WriteHeader(299);
        });
    httpserver::Request r;
    r.method = c.method;
    r.path = c.path;
    // Path and target are the same text here, so absolute-form rows have the full address in their
    // path too. Those rows are GETs without an Origin, for which the path does not matter.
    r.target = c.path;
    if (c.host) r.headers.emplace_back("Host", *c.host);
    // The lower-case name is deliberate input: the refused Origin rows hold only if header lookup
    // ignores case.
    if (c.origin) r.headers.emplace_back("origin", *c.origin);
    httpserver::ResponseRecorder w;
    handler(w, r);
    // An absent header prints as "-", which tells it from an empty one.
    const std::string label =
        c.method + " " + c.path + " " + c.host.value_or("-") + " " + c.origin.value_or("-");
    if (c.passes) {
      EXPECT_EQ(1, reached) << label;
      EXPECT_EQ(299, w.status) << label;
    } else {
      // A refusal must come before the inner handler runs, or a change could be made and then
      // answered 403.
      EXPECT_EQ(0, reached) << label;
      EXPECT_EQ(403, w.status) << label;
      EXPECT_EQ("application/json; charset=utf-8", w.Header("Content-Type")) << label;
      EXPECT_EQ("{\"error\":\"请求来源不被允许\"}\n", w.body) << label;
    }
  }
}

}  // namespace
}  // namespace mavrel::interfaces::api
