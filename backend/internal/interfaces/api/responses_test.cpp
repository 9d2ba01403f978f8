/*
 * Checks the error answer against a recorder that counts writes.
 */
#include "interfaces/api/responses.hpp"

#include <gtest/gtest.h>

#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::api {
namespace {

TEST(WriteErrorBody, OneWriteWithContentTypeAndLineFeed) {
  httpserver::ResponseRecorder w;
  // Set beforehand to show that the error answer replaces an earlier content type.
  w.SetHeader("Content-Type", "text/plain");
  WriteErrorBody(w, 418, "坏<请求>");
  EXPECT_EQ(418, w.status);
  EXPECT_EQ("application/json; charset=utf-8", w.Header("Content-Type"));
  // Angle brackets come out escaped, Chinese text as it is.
  EXPECT_EQ("{\"error\":\"坏\\u003c请求\\u003e\"}\n", w.body);
  EXPECT_EQ(1, w.writes);
}

}  // namespace
}  // namespace mavrel::interfaces::api
