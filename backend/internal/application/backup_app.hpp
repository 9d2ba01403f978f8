#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/calendar.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/time.hpp"
#include "domain/repository/backup_store.hpp"

namespace mavrel::application {

// How many automatic backups are kept.
inline constexpr size_t kKeptBackups = 7;

// "mavrel-backup-YYYYMMDD-HHMMSS.db" with the wall clock of `t` in its own
// offset.
std::string BackupName(const domain::entity::Time& t);
// The wall clock a backup name carries; nullopt for any other name.
std::optional<base::CivilTime> BackupNameTime(std::string_view name);

// Backups of the database: downloaded on request, and written into the
// backup folder once a day.
class BackupApp {
 public:
  BackupApp(const domain::repository::BackupStore& store, const domain::Clock& clock);

  // The name for a copy downloaded now; a later one in the same second gets
  // "-2" before the suffix, then "-3", so no two downloads share a name.
  std::string NameNow() const;
  // Streams a copy of the database to `sink`.
  base::Error Download(const std::function<base::Error(std::string_view)>& sink) const;
  // When the newest backup in the folder is a day old or more (or there is
  // none), writes a new one; then removes all but the newest kKeptBackups.
  // Files with other names are left alone. Returns the path written, or
  // nullopt when none was due.
  base::Result<std::optional<std::string>> BackUpIfDue() const;
  // Writes a backup into the folder now, named as the automatic ones, and
  // returns its name; the older ones are left as they are.
  base::Result<std::string> BackUpNow() const;

 private:
  const domain::repository::BackupStore& store_;
  const domain::Clock& clock_;
  mutable std::mutex names_mu_;
  mutable std::string last_name_;  // guarded by names_mu_
  mutable int last_repeats_ = 0;   // guarded by names_mu_
};

}  // namespace mavrel::application
