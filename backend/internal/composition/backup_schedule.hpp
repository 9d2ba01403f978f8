#pragma once

#include "application/backup_app.hpp"
#include "composition/hourly_task.hpp"
#include "interfaces/httpserver/logger.hpp"

namespace mavrel::composition {

// The automatic backup's hourly check: a backup is written only when the
// newest is a day old. Logs each copy written and each failure; a failure
// never stops the program.
HourlyTask::Work BackupCheck(const application::BackupApp& backups,
                             const interfaces::httpserver::Logger& logger);

}  // namespace mavrel::composition
