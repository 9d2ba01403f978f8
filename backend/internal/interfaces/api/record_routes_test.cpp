/*
 * Drives the RecordRoutes handlers directly, without a multiplexer, over a fake use case that
 * records its calls. Its answers carry the number each handler passed on, so the response body
 * shows that the id or the body arrived. The call count then tells a request refused while reading
 * its input from one the use case itself failed.
 */
#include "interfaces/api/record_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::api {
namespace {

using codec::CountBody;

// A use case that answers with the id and the body's length it was given,
// or fails with `failure` when one is set; it notes every call.
struct FakeApp {
  // A default Error tests as false and means success.
  base::Error failure;
  // Mutable because the routes hold the use case as a const reference and call only const methods.
  mutable std::vector<std::string> calls;

  base::Result<CountBody> Answer(std::string call, int64_t count) const {
    // The call is noted before the failure is looked at, so a failing use case still counts as one
    // call.
    calls.push_back(std::move(call));
    if (failure) return base::Fail(failure);
    return CountBody{"n", count};
  }
  base::Result<CountBody> List(const base::Context&) const { return Answer("List", 0); }
  base::Result<CountBody> Get(const base::Context&, int64_t id) const { return Answer("Get", id); }
  base::Result<CountBody> Create(const base::Context&, const std::string& in) const {
    return Answer("Create", static_cast<int64_t>(in.size()));
  }
  base::Result<CountBody> Update(const base::Context&, int64_t id, const std::string&) const {
    // Answers with the id and not the body's length: id 7 with body "abc" must give 7, where a
    // mix-up would give 3.
    return Answer("Update", id);
  }
  base::Error Delete(const base::Context&, int64_t) const {
    calls.push_back("Delete");
    return failure;
  }
};

// Reads any body but "bad".
base::Error DecodeText(std::string_view body, std::string& in) {
  // This text ends up behind the fixed prefix in the 400 answer, as the "bad body" row expects.
  if (body == "bad") return base::Error::New("不是 JSON");
  in = body;
  return {};
}

// 409 is a status no route picks by itself, so it proves that `status_for` was asked.
int Conflict(const base::Error&) { return 409; }

using Records = RecordRoutes<FakeApp, std::string>;

struct RouteCase {
  const char* name;
  // A pointer to the member that builds the handler, so one loop can cover all the routes.
  httpserver::Handler (Records::*route)() const;
  const char* id;  // the path's {id}; nullptr for none
  const char* body;
  bool fails;
  int want_status;
  const char* want_body;
  size_t want_calls;
};

TEST(RecordRoutes, AnswerEachRouteAndRefusal) {
  // The last number is the expected count of use case calls: 1 even when the use case fails, 0
  // when the id or the body is refused first.
  const RouteCase cases[] = {
      {"list", &Records::List, nullptr, "", false, 200, "{\"n\":0}\n", 1},
      {"create", &Records::Create, nullptr, "abc", false, 201, "{\"n\":3}\n", 1},
      {"get", &Records::Get, "7", "", false, 200, "{\"n\":7}\n", 1},
      {"update", &Records::Update, "7", "abc", false, 200, "{\"n\":7}\n", 1},
      {"delete", &Records::Delete, "7", "", false, 204, "", 1},
      {"failed list", &Records::List, nullptr, "", true, 409, "{\"error\":\"冲突\"}\n", 1},
      {"failed update", &Records::Update, "7", "abc", true, 409, "{\"error\":\"冲突\"}\n", 1},
      {"failed delete", &Records::Delete, "7", "", true, 409, "{\"error\":\"冲突\"}\n", 1},
      {"bad body", &Records::Create, nullptr, "bad", false, 400,
       "{\"error\":\"请求体解析失败: 不是 JSON\"}\n", 0},
      {"bad id", &Records::Get, "x", "", false, 400, "{\"error\":\"非法ID\"}\n", 0},
      // The id is read first: a bad id and a bad body answer for the id.
      {"bad id and body", &Records::Update, "0x1", "bad", false, 400, "{\"error\":\"非法ID\"}\n",
       0},
      {"bad id on delete", &Records::Delete, "-", "", false, 400, "{\"error\":\"非法ID\"}\n", 0},
  };
  for (const RouteCase& c : cases) {
    // A new use case for each row starts the call count at zero, and it outlives the handler that
    // refers to it.
    FakeApp app;
    if (c.fails) app.failure = base::Error::New("冲突");
    const Records records{
        .app = app, .bad_id = "非法ID", .status_for = Conflict, .decode = DecodeText};
    // Method and path are the same for every row, since the handler is called directly and nothing
    // routes on them.
    httpserver::Request r = httpserver::TestRequest("POST", "/x", c.body);
    if (c.id) r.path_values["id"] = c.id;
    httpserver::ResponseRecorder w;
    (records.*c.route)()(w, r);
    EXPECT_EQ(c.want_status, w.status) << c.name;
    EXPECT_EQ(c.want_body, w.body) << c.name;
    // For the refused rows this is what shows that nothing was created, changed or deleted before
    // the 400.
    EXPECT_EQ(c.want_calls, app.calls.size()) << c.name;
  }
}

}  // namespace
}  // namespace mavrel::interfaces::api
