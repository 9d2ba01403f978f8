#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "base/context.hpp"

namespace mavrel::composition {

// Runs a piece of work once at start and then every hour, on a thread of
// its own, until stopped.
class HourlyTask {
 public:
  // The work is handed a context that Stop cancels, so that a long run can
  // end early at a point of its choosing.
  using Work = std::function<void(const base::Context&)>;

  explicit HourlyTask(Work work);
  ~HourlyTask() { Stop(); }
  HourlyTask(const HourlyTask&) = delete;
  HourlyTask& operator=(const HourlyTask&) = delete;

  // Starts the thread; the first run begins at once.
  void Start();
  // Cancels the work's context and waits for a run in progress.
  void Stop();

 private:
  void Run();

  Work work_;
  base::Context ctx_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mavrel::composition
