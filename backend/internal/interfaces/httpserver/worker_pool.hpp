#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mavrel::interfaces::httpserver {

// Runs tasks on threads of its own, at most `workers` of them at a time.
// A task that waits on something outside the process (a peer that reads
// slowly) marks the wait with a BlockingScope; while it waits it does not
// count, and the pool starts another thread if a task is queued, so that
// stalled peers never hold up other requests. Threads are kept for reuse.
class WorkerPool {
 public:
  explicit WorkerPool(size_t workers);
  // Runs what is still queued, then joins every thread.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void Post(std::function<void()> task);

  // Marks the calling task as waiting for the length of the scope.
  class BlockingScope {
   public:
    explicit BlockingScope(WorkerPool& pool);
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

   private:
    WorkerPool& pool_;
  };

 private:
  void Run();
  // Starts a thread when a task is queued and none is free to take it; true
  // when an idle one is to be woken instead (once mu_ is let go).
  bool SpawnIfNeeded();

  const size_t workers_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  size_t starting_ = 0;  // threads started that have not yet looked for a task
  size_t idle_ = 0;      // threads waiting for a task
  size_t running_ = 0;   // threads running a task that is not waiting
  bool stopping_ = false;
};

}  // namespace mavrel::interfaces::httpserver
