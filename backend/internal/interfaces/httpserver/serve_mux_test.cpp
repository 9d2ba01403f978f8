/*
 * Drives ServeMux with made-up requests and reads the outcome from a ResponseRecorder. The fixture
 * installs a table of method patterns and a catch-all whose handlers write their own name, so the
 * body tells which route won. The fallback tests build small tables of their own to check 404,
 * subtrees and the "*" target.
 */
#include "interfaces/httpserver/serve_mux.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

// The route table of the API plus the catch-all; each handler answers its
// own name and the id it saw.
class ServeMuxTest : public ::testing::Test {
 protected:
  ServeMuxTest() {
    for (const char* pattern :
         {"GET /api/categories", "POST /api/categories", "PUT /api/categories/{id}",
          "DELETE /api/categories/{id}", "GET /api/transactions", "POST /api/transactions",
          "PUT /api/transactions/{id}", "DELETE /api/transactions/{id}",
          "GET /api/statistics/summary", "GET /api/statistics/by_category",
          "GET /api/export/csv"}) {
      const std::string name = pattern;
      // Captures the name by value: the handler runs long after this loop variable is gone. For a
      // route without "{id}" the part after the bar is empty.
      mux_.Handle(pattern, [name](ResponseWriter& w, const Request& r) {
        w.Write(name + "|" + r.PathValue("id"));
      });
    }
    mux_.Handle("/", [](ResponseWriter& w, const Request&) { w.Write("static"); });
  }

  // Gives the body alone. A request that gets redirected would show up as link text instead of a
  // handler's name.
  std::string Route(const std::string& method, const std::string& target) {
    ResponseRecorder rec;
    Request req = TestRequest(method, target);
    mux_.ServeHttp(rec, req);
    return rec.body;
  }

  ServeMux mux_;
};

// The HEAD row sees a body because the recorder keeps it. "/api/transactions/" has an empty third
// segment, which a wildcard does not accept, so PUT falls to the catch-all;
// "/api/transactions/12/x" has one segment too many.
TEST_F(ServeMuxTest, ChoosesByMethodAndExactPath) {
  const struct {
    const char* method;
    const char* target;
    const char* want;
  } cases[] = {
      {"GET", "/api/categories", "GET /api/categories|"},
      {"HEAD", "/api/categories", "GET /api/categories|"},
      {"POST", "/api/categories", "POST /api/categories|"},
      {"PUT", "/api/transactions/12", "PUT /api/transactions/{id}|12"},
      {"DELETE", "/api/categories/7?x=1", "DELETE /api/categories/{id}|7"},
      {"PUT", "/api/transactions/1%2F2", "PUT /api/transactions/{id}|1/2"},
      {"GET", "/api/statistics/by_category", "GET /api/statistics/by_category|"},
      {"GET", "/api/export/csv?start=2024-01-01", "GET /api/export/csv|"},
      // Nothing else takes these: the catch-all does, never a 405.
      {"PUT", "/api/transactions/", "static"},
      {"PUT", "/api/transactions/12/x", "static"},
      {"GET", "/api/statistics/by-category", "static"},
      {"DELETE", "/api/categories", "static"},
      {"PATCH", "/api/transactions/1", "static"},
      {"GET", "/api/categories/1", "static"},
      {"GET", "/api/categories/", "static"},
      {"HEAD", "/api/categories/1", "static"},
      {"POST", "/", "static"},
      {"GET", "/assets/index-x.js", "static"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.want, Route(c.method, c.target)) << c.method << " " << c.target;
}

// None of these may reach a handler: the redirect is sent before routes are looked at, so even
// "/assets//", which the catch-all would take, is sent on to "/assets/". The closing slash
// survives the cleaning.
TEST_F(ServeMuxTest, UncleanPathsRedirectToTheCleanOneWithTheQuery) {
  const std::pair<const char*, const char*> cases[] = {
      {"//api/categories", "/api/categories"},
      {"/api/./categories?type=income", "/api/categories?type=income"},
      {"/api/x/../categories", "/api/categories"},
      {"/assets//", "/assets/"},
      {"/a b/..//c", "/c"},
  };
  for (const auto& [target, location] : cases) {
    ResponseRecorder rec;
    mux_.ServeHttp(rec, TestRequest("GET", target));
    EXPECT_EQ(307, rec.status) << target;
    EXPECT_EQ(location, rec.Header("Location")) << target;
    EXPECT_EQ("text/html; charset=utf-8", rec.Header("Content-Type"));
    // Compared whole, so the link must name the same place as the Location header.
    EXPECT_EQ(std::string("<a href=\"") + location + "\">Temporary Redirect</a>.\n\n", rec.body);
  }
  // A method other than GET or HEAD gets the same status and Location, but neither the HTML type
  // nor a link.
  ResponseRecorder post;
  mux_.ServeHttp(post, TestRequest("POST", "/api//categories?a=1&b=2"));
  EXPECT_EQ(307, post.status);
  EXPECT_EQ("/api/categories?a=1&b=2", post.Header("Location"));
  EXPECT_FALSE(post.HasHeader("Content-Type"));
  EXPECT_EQ("", post.body);
}

// The path is known, but only for GET. POST finds no route and, with no "/" pattern installed,
// gets the plain 404.
TEST(ServeMuxFallbackTest, WithoutACatchAllUnmatchedIs404) {
  ServeMux mux;
  mux.Handle("GET /api/x", [](ResponseWriter& w, const Request&) { w.Write("x"); });
  ResponseRecorder rec;
  mux.ServeHttp(rec, TestRequest("POST", "/api/x"));
  EXPECT_EQ(404, rec.status);
  EXPECT_EQ("404 page not found\n", rec.body);
  EXPECT_EQ("text/plain; charset=utf-8", rec.Header("Content-Type"));
  EXPECT_EQ("nosniff", rec.Header("X-Content-Type-Options"));
}

// The subtree is installed first, and HEAD before GET, so the expected winners follow from rank
// and not from the order of Handle calls.
TEST(ServeMuxFallbackTest, SubtreePatternsAndAsteriskTarget) {
  ServeMux mux;
  mux.Handle("/files/", [](ResponseWriter& w, const Request&) { w.Write("files"); });
  mux.Handle("HEAD /files/x", [](ResponseWriter& w, const Request&) { w.Write("head"); });
  mux.Handle("GET /files/x", [](ResponseWriter& w, const Request&) { w.Write("get"); });
  // Joins status and body, so the 404 answer reads "404 404 page not found": the first number is
  // the status, the rest is the body.
  const auto route = [&](const char* method, const char* target) {
    ResponseRecorder rec;
    mux.ServeHttp(rec, TestRequest(method, target));
    return std::to_string(rec.status) + " " + rec.body;
  };
  EXPECT_EQ("200 files", route("GET", "/files/"));
  EXPECT_EQ("200 files", route("GET", "/files/a/b"));
  // "/files" is one segment and the subtree wants more than one; no redirect to "/files/" is made.
  EXPECT_EQ("404 404 page not found\n", route("GET", "/files"));
  EXPECT_EQ("200 head", route("HEAD", "/files/x")) << "a HEAD pattern beats GET";
  EXPECT_EQ("200 get", route("GET", "/files/x"));

  ResponseRecorder rec;
  // "*" is no path, so it is answered before any cleaning or matching.
  Request star = TestRequest("OPTIONS", "*");
  mux.ServeHttp(rec, star);
  EXPECT_EQ(400, rec.status);
  EXPECT_EQ("close", rec.Header("Connection"));
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
