#include "composition/backup_schedule.hpp"

#include <chrono>

namespace mavrel::composition {
namespace {

constexpr std::chrono::hours kCheckEvery{1};

}  // namespace

BackupSchedule::BackupSchedule(const application::BackupApp& backups,
                               const interfaces::httpserver::Logger& logger)
    : backups_(backups), logger_(logger) {}

void BackupSchedule::Start() {
  thread_ = std::thread([this] { Run(); });
}

void BackupSchedule::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackupSchedule::Run() {
  CheckOnce();
  std::unique_lock<std::mutex> lock(mu_);
  while (!wake_.wait_for(lock, kCheckEvery, [this] { return stopping_; })) {
    lock.unlock();
    CheckOnce();
    lock.lock();
  }
}

void BackupSchedule::CheckOnce() const {
  const auto written = backups_.BackUpIfDue();
  if (!written) {
    logger_.Print("[自动备份] 备份失败: " + written.error().Text());
  } else if (*written) {
    logger_.Print("[自动备份] 已备份数据库: " + **written);
  }
}

}  // namespace mavrel::composition
