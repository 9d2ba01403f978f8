/*
 * Runs the work on one thread that waits on a condition variable between runs, counting the hour
 * from the end of a run; Stop wakes it and joins.
 */
#include "composition/hourly_task.hpp"

#include <chrono>

namespace mavrel::composition {
namespace {

constexpr std::chrono::hours kEvery{1};

}  // namespace

HourlyTask::HourlyTask(Work work) : work_(std::move(work)), ctx_(base::Context::WithCancel()) {}

void HourlyTask::Start() {
  thread_ = std::thread([this] { Run(); });
}

void HourlyTask::Stop() {
  {
    // Set under the lock, so the notification cannot slip between the predicate's test and the
    // wait.
    const std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  ctx_.Cancel();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HourlyTask::Run() {
  work_(ctx_);
  std::unique_lock<std::mutex> lock(mu_);
  while (!wake_.wait_for(lock, kEvery, [this] { return stopping_; })) {
    // Released during the work, so Stop can set the flag and cancel the context in mid-run.
    lock.unlock();
    work_(ctx_);
    lock.lock();
  }
}

}  // namespace mavrel::composition
