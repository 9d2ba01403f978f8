/*
 * Names, writes and prunes copies of the database through a BackupStore. The time in a file's name
 * is what tells its age: BackUpIfDue parses the listed names, decides from the newest whether a
 * copy is due, and removes the oldest beyond the limit. Downloads take a separate path, with
 * NameNow for the name and Download for the bytes. The mutex guards only what NameNow remembers
 * between calls.
 */
#include "application/backup_app.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace mavrel::application {
namespace {

constexpr std::string_view kPrefix = "mavrel-backup-";
constexpr std::string_view kSuffix = ".db";
constexpr int64_t kDaySeconds = 24 * 60 * 60;

// The caller must make sure that from + n stays within s. On false, *value holds a partial number.
bool Digits(std::string_view s, size_t from, size_t n, int64_t* value) {
  *value = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    *value = *value * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::string BackupName(const domain::entity::Time& t) {
  const base::CivilTime c = domain::entity::ToCivil(t);
  return fmt::format("{}{:04d}{:02d}{:02d}-{:02d}{:02d}{:02d}{}", kPrefix, c.year, c.month, c.day,
                     c.hour, c.minute, c.second, kSuffix);
}

std::optional<base::CivilTime> BackupNameTime(std::string_view name) {
  // mavrel-backup-YYYYMMDD-HHMMSS.db
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  // The prefix ends in "-" and the suffix begins with ".", so the two cannot overlap and the
  // length cannot wrap below zero.
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  int64_t date = 0, clock = 0;
  // Eight digits, a dash and six digits make 15. The size is tested first, which keeps the indexes
  // after it in range. A numbered download name ending in "-2.db" is too long and is rejected
  // here.
  if (name.size() != 15 || name[8] != '-' || !Digits(name, 0, 8, &date) ||
      !Digits(name, 9, 6, &clock)) {
    return std::nullopt;
  }
  // 20240501 splits into 2024, 5 and 1, and 200509 into 20, 5 and 9.
  base::CivilTime c{date / 10000,
                    static_cast<int>(date / 100 % 100),
                    static_cast<int>(date % 100),
                    static_cast<int>(clock / 10000),
                    static_cast<int>(clock / 100 % 100),
                    static_cast<int>(clock % 100)};
  if (!base::IsValidDate(c.year, c.month, c.day) || c.hour > 23 || c.minute > 59 || c.second > 59)
    return std::nullopt;
  return c;
}

BackupApp::BackupApp(const domain::repository::BackupStore& store, const domain::Clock& clock)
    : store_(store), clock_(clock) {}

std::string BackupApp::NameNow() const {
  std::string name = BackupName(clock_.Now());
  const std::lock_guard<std::mutex> lock(names_mu_);
  if (name != last_name_) {
    last_name_ = name;
    last_repeats_ = 1;
    return name;
  }
  // last_name_ keeps the name without a number, so a third call in the same second still matches
  // it.
  ++last_repeats_;
  name.insert(name.size() - kSuffix.size(), fmt::format("-{}", last_repeats_));
  return name;
}

base::Error BackupApp::Download(const std::function<base::Error(std::string_view)>& sink) const {
  return store_.Stream(sink);
}

base::Result<std::optional<std::string>> BackupApp::BackUpIfDue() const {
  auto names = store_.List();
  if (!names) return base::Fail(names.error());
  std::vector<std::string> backups;
  for (std::string& name : *names) {
    // Only names that parse get into the list, so other files can never reach Remove.
    if (BackupNameTime(name)) backups.push_back(std::move(name));
  }
  // The names sort by the time they carry.
  std::sort(backups.begin(), backups.end());

  const domain::entity::Time now = clock_.Now();
  bool due = true;
  if (!backups.empty()) {
    // The dereference is valid because the names were filtered above. At 86399 seconds of age
    // nothing is due, at 86400 a copy is. A wall time the clock cannot convert also makes one due.
    const auto newest = clock_.LocalToUnix(*BackupNameTime(backups.back()));
    // A backup from the future (the clock was set back) counts as fresh.
    due = !newest || now.unix_seconds - *newest >= kDaySeconds;
  }
  std::optional<std::string> written;
  if (due) {
    const std::string name = BackupName(now);
    // Returning here leaves the older backups in place when the new one could not be written.
    if (auto err = store_.Write(name)) return base::Fail(err);
    written = store_.PathOf(name);
    if (backups.empty() || backups.back() != name) backups.push_back(name);
  }
  // Runs even when nothing was due, so surplus files are trimmed on that path too.
  while (backups.size() > kKeptBackups) {
    if (auto err = store_.Remove(backups.front())) return base::Fail(err);
    backups.erase(backups.begin());
  }
  return written;
}

// The name has the same form as the daily ones, so the next BackUpIfDue counts this file when it
// judges age and number.
base::Result<std::string> BackupApp::BackUpNow() const {
  std::string name = BackupName(clock_.Now());
  if (auto err = store_.Write(name)) return base::Fail(err);
  return name;
}

}  // namespace mavrel::application
