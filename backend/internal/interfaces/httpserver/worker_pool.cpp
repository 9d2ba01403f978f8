#include "interfaces/httpserver/worker_pool.hpp"

#include <algorithm>
#include <utility>

namespace mavrel::interfaces::httpserver {

WorkerPool::WorkerPool(size_t workers) : workers_(workers) {}

WorkerPool::~WorkerPool() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
    wake_.notify_all();
  }
  // A task that is still running may start one more thread through a
  // BlockingScope: join until the list stays empty.
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mu_);
      threads.swap(threads_);
    }
    if (threads.empty()) break;
    for (std::thread& t : threads) t.join();
    threads.clear();
  }
}

void WorkerPool::Post(std::function<void()> task) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    tasks_.push_back(std::move(task));
    wake = SpawnIfNeeded();
  }
  // Woken after the lock is let go, the thread does not wait for it.
  if (wake) wake_.notify_one();
}

bool WorkerPool::SpawnIfNeeded() {
  if (running_ >= workers_) return false;
  // Tasks that may start now, and threads free to take them (a woken thread
  // stays idle until it has taken its task).
  const size_t startable = std::min(tasks_.size(), workers_ - running_);
  if (startable == 0) return false;
  if (idle_ + starting_ >= startable) return true;
  ++starting_;
  threads_.emplace_back([this] { Run(); });
  return false;
}

void WorkerPool::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  --starting_;
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] {
      return (!tasks_.empty() && running_ < workers_) || (stopping_ && tasks_.empty());
    });
    --idle_;
    if (tasks_.empty()) return;  // stopping, nothing left
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    ++running_;
    lock.unlock();
    task();
    task = nullptr;
    lock.lock();
    --running_;
    if (stopping_ && tasks_.empty()) wake_.notify_all();
  }
}

WorkerPool::BlockingScope::BlockingScope(WorkerPool& pool) : pool_(pool) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(pool_.mu_);
    --pool_.running_;
    wake = pool_.SpawnIfNeeded();
  }
  if (wake) pool_.wake_.notify_one();
}

WorkerPool::BlockingScope::~BlockingScope() {
  const std::lock_guard<std::mutex> lock(pool_.mu_);
  ++pool_.running_;
}

}  // namespace mavrel::interfaces::httpserver
