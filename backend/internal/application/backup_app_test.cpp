/*
 * Tests backup names, the daily schedule, pruning and downloads against a folder held in memory
 * and a clock set by hand. The tests move time by assigning clock.now, which the app sees because
 * it holds a reference to the clock. AtWall turns a wall time at UTC+08:00 into the matching
 * instant, so expected names can be read straight from the dates.
 */
#include "application/backup_app.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace mavrel::application {
namespace {

using domain::entity::Time;

// A zone fixed at UTC+08:00 and a clock that reads `now`.
class BackupClock final : public domain::Clock {
 public:
  static constexpr int32_t kOffset = 8 * 3600;
  Time now;
  Time Now() const override { return now; }
  int32_t LocalOffsetAt(int64_t) const override { return kOffset; }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    return base::SecondsFromCivil(wall) - kOffset;
  }
};

// A folder in memory; Write fails while `fail` is set.
class FakeStore final : public domain::repository::BackupStore {
 public:
  // A set keeps its names sorted, so the expected lists below are in name order, with notes.txt
  // after the backups.
  std::set<std::string> files;
  bool fail = false;

  base::Result<std::vector<std::string>> List() const override {
    return std::vector<std::string>(files.begin(), files.end());
  }
  base::Error Write(const std::string& name) const override {
    if (fail) return base::Error::New("disk full");
    // The interface makes Write const. The cast is valid because the tests create their stores as
    // non-const objects.
    const_cast<FakeStore*>(this)->files.insert(name);
    return {};
  }
  base::Error Remove(const std::string& name) const override {
    const_cast<FakeStore*>(this)->files.erase(name);
    return {};
  }
  base::Error Stream(const std::function<base::Error(std::string_view)>& sink) const override {
    return sink("copy");
  }
  std::string PathOf(const std::string& name) const override { return "backups/" + name; }
};

Time AtWall(const base::CivilTime& wall) {
  // 09:00 on the wall becomes 01:00 UTC, and the offset stored with it lets BackupName print 09:00
  // again.
  return Time{base::SecondsFromCivil(wall) - BackupClock::kOffset, 0, BackupClock::kOffset};
}

TEST(BackupName, RoundTrip) {
  const Time t = AtWall({2024, 5, 1, 20, 5, 9});
  EXPECT_EQ("mavrel-backup-20240501-200509.db", BackupName(t));
  const auto wall = BackupNameTime("mavrel-backup-20240501-200509.db");
  ASSERT_TRUE(wall);
  EXPECT_EQ(t.unix_seconds, AtWall(*wall).unix_seconds);
  // In turn: text after the suffix, no digits, 30 February, hour 24, text before the prefix, and a
  // date of seven digits.
  for (const char* other :
       {"mavrel-backup-20240501-200509.db.part", "mavrel-backup-latest.db",
        "mavrel-backup-20240230-000000.db", "mavrel-backup-20240501-240000.db",
        "x-mavrel-backup-20240501-200509.db", "mavrel-backup-2024051-200509.db"}) {
    EXPECT_FALSE(BackupNameTime(other)) << other;
  }
}

TEST(BackupApp, WritesWhenTheNewestIsADayOldAndKeepsSeven) {
  FakeStore store;
  BackupClock clock;
  const BackupApp app(store, clock);
  clock.now = AtWall({2024, 5, 10, 9, 0, 0});
  // A file with a foreign name, which must survive the pruning.
  store.files = {"notes.txt"};
  // Eight backups, 2 to 9 May. The one written on 10 May makes nine, so those of 2 and 3 May have
  // to go to leave seven.
  for (int day = 2; day <= 9; ++day)
    store.files.insert(BackupName(AtWall({2024, 5, day, 9, 0, 0})));

  // The newest is from 9 May 09:00: a day before now is due.
  auto written = app.BackUpIfDue();
  ASSERT_TRUE(written);
  EXPECT_EQ("backups/mavrel-backup-20240510-090000.db", written->value_or(""));
  std::vector<std::string> kept(store.files.begin(), store.files.end());
  EXPECT_EQ((std::vector<std::string>{
                "mavrel-backup-20240504-090000.db", "mavrel-backup-20240505-090000.db",
                "mavrel-backup-20240506-090000.db", "mavrel-backup-20240507-090000.db",
                "mavrel-backup-20240508-090000.db", "mavrel-backup-20240509-090000.db",
                "mavrel-backup-20240510-090000.db", "notes.txt"}),
            kept);

  // Less than a day later nothing is due.
  clock.now = AtWall({2024, 5, 11, 8, 59, 59});
  written = app.BackUpIfDue();
  ASSERT_TRUE(written);
  // The call succeeded, but the optional inside is empty: 08:59:59 is 86399 seconds after the last
  // backup, one short of a day.
  EXPECT_FALSE(*written);
  // Seven backups and notes.txt.
  EXPECT_EQ(8u, store.files.size());

  // A failing write is an error and removes nothing.
  clock.now = AtWall({2024, 5, 12, 9, 0, 0});
  // Two days after the last backup one is due, so the app does reach the failing Write.
  store.fail = true;
  EXPECT_EQ("disk full", app.BackUpIfDue().error().Text());
  EXPECT_EQ(8u, store.files.size());
}

TEST(BackupApp, FirstBackupAndDownload) {
  FakeStore store;
  BackupClock clock;
  clock.now = AtWall({2024, 5, 10, 9, 0, 0});
  const BackupApp app(store, clock);
  EXPECT_EQ("mavrel-backup-20240510-090000.db", app.NameNow());
  // An empty folder makes a backup due whatever the time.
  ASSERT_TRUE(app.BackUpIfDue().value());
  // NameNow above only made up a name; the single file comes from BackUpIfDue.
  EXPECT_EQ(1u, store.files.size());
  std::string got;
  EXPECT_FALSE(app.Download([&](std::string_view b) {
    got += b;
    return base::Error();
  }));
  EXPECT_EQ("copy", got);
}

TEST(BackupApp, DownloadsInOneSecondGetNamesOfTheirOwn) {
  FakeStore store;
  BackupClock clock;
  clock.now = AtWall({2024, 5, 10, 9, 0, 0});
  const BackupApp app(store, clock);
  EXPECT_EQ("mavrel-backup-20240510-090000.db", app.NameNow());
  EXPECT_EQ("mavrel-backup-20240510-090000-2.db", app.NameNow());
  EXPECT_EQ("mavrel-backup-20240510-090000-3.db", app.NameNow());
  // A new second gives a new plain name, and the numbering starts over.
  clock.now = AtWall({2024, 5, 10, 9, 0, 1});
  EXPECT_EQ("mavrel-backup-20240510-090001.db", app.NameNow());
}

}  // namespace
}  // namespace mavrel::application
