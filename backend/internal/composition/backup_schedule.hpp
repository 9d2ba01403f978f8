#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "application/backup_app.hpp"
#include "interfaces/httpserver/logger.hpp"

namespace mavrel::composition {

// Runs the automatic backup once at start and then every hour while the
// server runs (a backup is written only when the newest is a day old),
// logging each copy written and each failure. A failure never stops the
// program.
class BackupSchedule {
 public:
  BackupSchedule(const application::BackupApp& backups,
                 const interfaces::httpserver::Logger& logger);
  ~BackupSchedule() { Stop(); }
  BackupSchedule(const BackupSchedule&) = delete;
  BackupSchedule& operator=(const BackupSchedule&) = delete;

  // Starts the schedule on a thread of its own; the first check runs at once.
  void Start();
  // Ends the schedule; waits for a backup being written, and for the first
  // check when it has not run yet.
  void Stop();

 private:
  void Run();
  void CheckOnce() const;

  const application::BackupApp& backups_;
  const interfaces::httpserver::Logger& logger_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mavrel::composition
