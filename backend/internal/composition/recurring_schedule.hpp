#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "application/recurring_catch_up.hpp"
#include "domain/store_health.hpp"
#include "interfaces/httpserver/logger.hpp"

namespace mavrel::composition {

// Catches the recurring rules up once at start and then every hour while
// the server runs, logging what it wrote or held and each rule it could
// not bring up to date. Nothing is written while the file is known to be
// damaged. A failure never stops the program.
class RecurringSchedule {
 public:
  RecurringSchedule(const application::RecurringCatchUp& catch_up,
                    const domain::StoreHealth& health,
                    const interfaces::httpserver::Logger& logger);
  ~RecurringSchedule() { Stop(); }
  RecurringSchedule(const RecurringSchedule&) = delete;
  RecurringSchedule& operator=(const RecurringSchedule&) = delete;

  // Starts the schedule on a thread of its own; the first catch-up runs at once.
  void Start();
  // Ends the schedule; cuts a running catch-up short between two rules
  // (each rule's is one transaction) and waits for it.
  void Stop();

 private:
  void Run();
  void CatchUpOnce() const;

  const application::RecurringCatchUp& catch_up_;
  const domain::StoreHealth& health_;
  const interfaces::httpserver::Logger& logger_;
  base::Context ctx_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mavrel::composition
