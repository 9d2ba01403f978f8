/*
 * Checks the order of steps in a restore with hand-written fakes. FakeBackups and FakeStaged
 * append to one shared Steps, so its list shows whether the backup came before the swap. A real
 * BackupApp sits between RestoreApp and the fake store, which makes the backup's name, derived
 * from the fixed clock, part of what is tested.
 */
#include "application/restore_app.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "domain/clock.hpp"

namespace mavrel::application {
namespace {

using domain::repository::LedgerFacts;

// Notes every step in order, so a test can tell what happened before what.
struct Steps {
  std::vector<std::string> done;
  // Empty by default, which lets the backup succeed; a test sets it to make Write fail.
  base::Error fail_backup;
};

class FakeBackups final : public domain::repository::BackupStore {
 public:
  explicit FakeBackups(Steps& steps) : steps_(steps) {}
  base::Result<std::vector<std::string>> List() const override { return {}; }
  base::Error Write(const std::string& name) const override {
    // Noted before the result is returned, so a failed backup also counts as a step.
    steps_.done.push_back("backup " + name);
    return steps_.fail_backup;
  }
  base::Error Remove(const std::string&) const override { return {}; }
  base::Error Stream(const std::function<base::Error(std::string_view)>&) const override {
    return {};
  }
  std::string PathOf(const std::string& name) const override { return name; }

 private:
  // A reference, so const methods can still record steps; the Steps object must outlive the fake.
  Steps& steps_;
};

class FakeStaged final : public domain::repository::StagedLedger {
 public:
  explicit FakeStaged(Steps& steps) : steps_(steps) { facts_.entries = 7, facts_.categories = 2; }
  const LedgerFacts& Facts() const override { return facts_; }
  base::Error ReplaceLive() const override {
    steps_.done.push_back("replace");
    return {};
  }

 private:
  Steps& steps_;
  LedgerFacts facts_;
};

// Stands still at 1733022245, which is 03:04:05 UTC; adding the offset of 28800 seconds gives
// 11:04:05, the 110405 in the expected backup name.
class RestoreClock final : public domain::Clock {
 public:
  // 2024-12-01 11:04:05 +08:00
  domain::entity::Time Now() const override { return {1733022245, 0, 8 * 3600}; }
  int32_t LocalOffsetAt(int64_t) const override { return 8 * 3600; }
  std::optional<int64_t> LocalToUnix(const base::CivilTime&) const override { return 0; }
};

// Only satisfies the constructor of RestoreApp, since Replace works on the staged ledger it is
// given and asks this store nothing.
class NoStore final : public domain::repository::RestoreStore {
 public:
  base::Result<LedgerFacts> Inspect(std::string_view) const override { return LedgerFacts{}; }
  base::Result<std::unique_ptr<domain::repository::StagedLedger>> Stage(
      std::string_view) const override {
    return base::Fail(domain::repository::ErrNotLedgerFile());
  }
};

TEST(RestoreAppTest, BacksUpTheLedgerBeforeReplacingIt) {
  Steps steps;
  const FakeBackups store(steps);
  const RestoreClock clock;
  const BackupApp backups(store, clock);
  const NoStore restore_store;
  const RestoreApp app(restore_store, backups);
  // The temporary lives until the call returns, and the outcome holds its own counts, so reading
  // them afterwards is fine.
  auto outcome = app.Replace(FakeStaged(steps));
  ASSERT_TRUE(outcome.has_value()) << outcome.error().Text();
  EXPECT_EQ(7, outcome->entries);
  EXPECT_EQ(2, outcome->categories);
  EXPECT_EQ("mavrel-backup-20241201-110405.db", outcome->backup);
  EXPECT_EQ((std::vector<std::string>{"backup mavrel-backup-20241201-110405.db", "replace"}),
            steps.done);
}

TEST(RestoreAppTest, AFailedBackupReplacesNothing) {
  Steps steps;
  steps.fail_backup = base::Error::New("disk full");
  const FakeBackups store(steps);
  const RestoreClock clock;
  const BackupApp backups(store, clock);
  const NoStore restore_store;
  const RestoreApp app(restore_store, backups);
  auto outcome = app.Replace(FakeStaged(steps));
  ASSERT_FALSE(outcome.has_value());
  // Replace wraps the error with its own text, yet the original must remain recognisable.
  EXPECT_TRUE(outcome.error().Is(steps.fail_backup));
  // The single step is the backup attempt; a swap would have made it two.
  EXPECT_EQ(1u, steps.done.size());
}

}  // namespace
}  // namespace mavrel::application
