/*
 * Sends requests through WithSecurityHeaders on both sides of the /api boundary and reads the
 * headers back from a recorder. The inner handler sets a status and no header, so whatever header
 * the recorder holds was put there by the wrapper. The policy text is then searched for the
 * directives that must stay in it and for the one that must stay out.
 */
#include "interfaces/api/security_headers.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::api {
namespace {

httpserver::ResponseRecorder Serve(const std::string& path, int status) {
  const auto handler =
      WithSecurityHeaders([status](httpserver::ResponseWriter& w, const httpserver::Request&) {
        w.WriteHeader(status);
      });
  httpserver::Request r;
  r.method = "GET";
  r.path = path;
  r.target = path;
  httpserver::ResponseRecorder w;
  handler(w, r);
  return w;
}

// The /api paths answer 404 to show that the headers reach failed answers as well. /apix belongs
// to the second group: it is not /api itself and does not start with /api/, so it gets the page
// headers and no Cache-Control.
TEST(WithSecurityHeaders, EveryAnswerNosniffApiNotStoredPageNotFramed) {
  for (const std::string path : {"/api/categories", "/api", "/api/nothing"}) {
    const auto w = Serve(path, 404);
    EXPECT_EQ("nosniff", w.Header("X-Content-Type-Options")) << path;
    EXPECT_EQ("no-store", w.Header("Cache-Control")) << path;
    EXPECT_FALSE(w.HasHeader("Content-Security-Policy")) << path;
  }
  for (const std::string path : {"/", "/assets/index-1.js", "/apix", "/missing"}) {
    const auto w = Serve(path, 200);
    EXPECT_EQ("nosniff", w.Header("X-Content-Type-Options")) << path;
    EXPECT_EQ(kContentSecurityPolicy, w.Header("Content-Security-Policy")) << path;
    EXPECT_EQ("DENY", w.Header("X-Frame-Options")) << path;
    EXPECT_EQ("no-referrer", w.Header("Referrer-Policy")) << path;
    EXPECT_FALSE(w.HasHeader("Cache-Control")) << path;
  }
  const std::string policy = kContentSecurityPolicy;
  EXPECT_NE(std::string::npos, policy.find("frame-ancestors 'none'"));
  EXPECT_NE(std::string::npos, policy.find("default-src 'self'"));
  EXPECT_EQ(std::string::npos, policy.find("unsafe-eval"));
}

}  // namespace
}  // namespace mavrel::interfaces::api
