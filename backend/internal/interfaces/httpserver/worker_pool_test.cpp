#include "interfaces/httpserver/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <vector>

namespace mavrel::interfaces::httpserver {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPoolTest, RunsAtMostItsWorkersAtOnceAndEveryTask) {
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::atomic<int> done{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 20; ++i) {
      pool.Post([&] {
        const int now = ++running;
        int seen = peak;
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(1ms);
        --running;
        ++done;
      });
    }
  }  // the destructor runs what is queued
  EXPECT_EQ(20, done);
  EXPECT_LE(peak, 2);
}

TEST(WorkerPoolTest, TasksWaitingOnPeersDoNotHoldUpOthers) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> waiting{0};
  // Declared after what its tasks use: the last of them may start only once
  // the test is over, and the pool runs them to the end before those go.
  WorkerPool pool(2);
  for (int i = 0; i < 10; ++i) {
    pool.Post([&pool, &waiting, released] {
      const WorkerPool::BlockingScope scope(pool);
      ++waiting;
      released.wait();
    });
  }
  std::promise<void> ran;
  pool.Post([&] { ran.set_value(); });
  EXPECT_EQ(std::future_status::ready, ran.get_future().wait_for(5s));
  release.set_value();
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
