/*
 * Drives the guard with a health state that the tests set by hand. A request enters the wrapped
 * handler and, if let through, goes on to a real multiplexer, where a catch-all answers 299. So
 * 503 means that the guard stopped it and 299 that it came through to routing.
 */
#include "interfaces/api/health_guard.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::api {
namespace {

using State = domain::StoreHealth::State;

// Stands in for a real check: a test assigns state and the next Current() returns it. AwaitCheck
// returns at once, as nothing runs in the background.
class FixedHealth final : public domain::StoreHealth {
 public:
  void MarkRestored() override { state = State::kSound; }
  State Current() const override { return state; }
  void AwaitCheck(const base::Context&) const override {}
  State state = State::kChecking;
};

class HealthGuardTest : public ::testing::Test {
 protected:
  HealthGuardTest() {
    guard_.Register(mux_);
    // The guard does not send 299 itself, so the status cannot be mistaken for one of its answers.
    mux_.Handle(
        "/", [](httpserver::ResponseWriter& w, const httpserver::Request&) { w.WriteHeader(299); });
    handler_ = guard_.Wrap([this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
      mux_.ServeHttp(w, r);
    });
  }

  // Calls the handler directly, with no socket. Path and target are equal because no request here
  // has a query.
  httpserver::ResponseRecorder Do(const std::string& method, const std::string& path) {
    httpserver::Request r;
    r.method = method;
    r.path = path;
    r.target = path;
    httpserver::ResponseRecorder w;
    handler_(w, r);
    return w;
  }

  // The order matters: guard_ holds a reference to health_, and the handlers in mux_ and handler_
  // point back to guard_ and the fixture. Members are destroyed in reverse, so the users go before
  // what they use.
  FixedHealth health_;
  HealthGuard guard_{health_};
  httpserver::ServeMux mux_;
  httpserver::Handler handler_;
};

TEST_F(HealthGuardTest, HealthTellsWhatTheCheckFound) {
  health_.state = State::kChecking;
  EXPECT_EQ("{\"checked\":false,\"damaged\":false}\n", Do("GET", "/api/health").body);
  health_.state = State::kSound;
  EXPECT_EQ("{\"checked\":true,\"damaged\":false}\n", Do("GET", "/api/health").body);
  health_.state = State::kDamaged;
  const auto w = Do("GET", "/api/health");
  EXPECT_EQ(200, w.status);
  EXPECT_EQ("application/json; charset=utf-8", w.Header("Content-Type"));
  EXPECT_EQ(
      "{\"checked\":true,\"damaged\":true,\"message\":\"" + std::string(kRestoreAdvice) + "\"}\n",
      w.body);
}

TEST_F(HealthGuardTest, ADamagedFileRefusesChangesAndServesReads) {
  const struct {
    std::string method;
    std::string path;
    bool change;
  } cases[] = {
      {"POST", "/api/transactions", true},
      {"PUT", "/api/categories/1", true},
      {"DELETE", "/api/transactions/1", true},
      {"POST", "/api", true},
      {"GET", "/api/transactions", false},
      {"HEAD", "/api/categories", false},
      {"POST", "/", false},
      {"POST", "/apix", false},
      // The way out of a damaged file.
      {"POST", "/api/restore", false},
      {"POST", "/api/restore/preview", false},
  };
  // Ten requests in three states make 30 answers: the four changes get 503 in the damaged state,
  // and the other 26 get 299. A file still being checked lets changes pass.
  for (const State state : {State::kChecking, State::kSound, State::kDamaged}) {
    health_.state = state;
    for (const auto& c : cases) {
      const auto w = Do(c.method, c.path);
      if (state == State::kDamaged && c.change) {
        EXPECT_EQ(503, w.status) << c.method << " " << c.path;
        EXPECT_EQ("{\"error\":\"" + std::string(kDamagedWriteMessage) + "\"}\n", w.body);
      } else {
        EXPECT_EQ(299, w.status) << c.method << " " << c.path;
      }
    }
  }
}

}  // namespace
}  // namespace mavrel::interfaces::api
