/*
 * Turns the due check of the backups into work for an HourlyTask.
 */
#include "composition/backup_schedule.hpp"

namespace mavrel::composition {

HourlyTask::Work BackupCheck(const application::BackupApp& backups,
                             const interfaces::httpserver::Logger& logger) {
  // Both are captured by reference, so they must outlive the returned work.
  return [&backups, &logger](const base::Context&) {
    const auto written = backups.BackUpIfDue();
    if (!written) {
      // A success holding an empty optional means no copy was written, and logs nothing.
      logger.Print("[自动备份] 备份失败: " + written.error().Text());
    } else if (*written) {
      logger.Print("[自动备份] 已备份数据库: " + **written);
    }
  };
}

}  // namespace mavrel::composition
