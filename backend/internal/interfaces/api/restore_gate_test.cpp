#include "interfaces/api/restore_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::api {
namespace {

using namespace std::chrono_literals;

int Serve(const httpserver::Handler& handler, const std::string& method,
          const std::string& target) {
  httpserver::ResponseRecorder w;
  handler(w, httpserver::TestRequest(method, target, ""));
  return w.status;
}

// A restore waits for the request inside; requests arriving meanwhile wait
// and, past the patience, are told to come back.
TEST(RestoreGateTest, RestoreRunsAloneAndLaterRequestsWaitOrAre503) {
  const RestoreGate gate(20ms);
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  const httpserver::Handler handler =
      gate.Wrap([&](httpserver::ResponseWriter& w, const httpserver::Request& r) {
        if (r.path == "/api/slow") {
          entered.set_value();
          released.wait();
        }
        w.WriteHeader(200);
      });
  auto slow = std::async(std::launch::async, [&] { return Serve(handler, "GET", "/api/slow"); });
  entered.get_future().wait();

  std::atomic<bool> restoring{false}, restored{false};
  std::promise<void> finish;
  std::shared_future<void> finished = finish.get_future().share();
  auto restore = std::async(std::launch::async, [&] {
    gate.RunAlone([&] {
      restoring = true;
      finished.wait();
      restored = true;
    });
  });
  // The restore has closed the gate once a new request is refused.
  while (Serve(handler, "GET", "/api/categories") != 503) std::this_thread::yield();
  EXPECT_FALSE(restoring.load()) << "the restore must wait for the request inside";
  release.set_value();
  EXPECT_EQ(200, slow.get());
  while (!restoring) std::this_thread::yield();
  // The restore request itself passes by.
  EXPECT_EQ(200, Serve(handler, "POST", "/api/restore"));
  finish.set_value();
  restore.get();
  EXPECT_TRUE(restored.load());
  EXPECT_EQ(200, Serve(handler, "GET", "/api/categories"));
}

}  // namespace
}  // namespace mavrel::interfaces::api
