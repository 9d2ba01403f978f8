/*
 * Tests the background check against real files: a sound one, one with a broken page and one that
 * cannot be opened. Each test sets up its path, starts an IntegrityCheck on it, waits for the
 * check to end, then compares the state and the findings gathered by the callback. The callback
 * runs on the check's thread, so the findings are read only after that wait.
 */
#include "infrastructure/db/integrity_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using State = domain::StoreHealth::State;

// A database of many pages: the program's schema plus a filler table.
std::string MakeDatabase(const testing::TempDir& dir) {
  auto store = testing::OpenMigrated(dir);
  const base::Context ctx;
  EXPECT_TRUE(store->DB().Exec(ctx, "CREATE TABLE filler(x TEXT)").has_value());
  EXPECT_TRUE(
      store->DB()
          .Exec(ctx,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4000) "
                "INSERT INTO filler SELECT printf('%.300c', 'x') || i FROM n")
          .has_value());
  // Closing the last connection moves the write-ahead log into the main file, so the pages are
  // there to be damaged and checked.
  EXPECT_FALSE(store->Close());
  return (dir.path() / "mavrel.db").string();
}

// Overwrites the start of a page in the middle of the file; the header stays.
void DamageMiddlePage(const std::string& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  const std::streamoff pages = file.tellg() / 4096;
  // With 300 pages, 150 * 4096 = 614400 is where page 151 starts. The 64 bytes cover that page's
  // b-tree header, and 0x5a is no valid page type.
  file.seekp((pages / 2) * 4096);
  const std::string junk(64, '\x5a');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// The verdict once the check has ended.
State WaitForVerdict(const IntegrityCheck& check) {
  check.AwaitCheck(base::Context());
  return check.Current();
}

TEST(IntegrityCheck, ASoundFileIsSoundAndReportsNothing) {
  testing::TempDir dir;
  const std::string path = MakeDatabase(dir);
  std::vector<std::string> reports;
  IntegrityCheck check(path, [&](const std::string& findings) { reports.push_back(findings); });
  EXPECT_EQ(State::kSound, WaitForVerdict(check));
  EXPECT_TRUE(reports.empty());
}

TEST(IntegrityCheck, ADamagedPageInTheMiddleIsFoundAndReportedOnce) {
  testing::TempDir dir;
  const std::string path = MakeDatabase(dir);
  DamageMiddlePage(path);
  std::vector<std::string> reports;
  IntegrityCheck check(path, [&](const std::string& findings) { reports.push_back(findings); });
  EXPECT_EQ(State::kDamaged, WaitForVerdict(check));
  ASSERT_EQ(1u, reports.size());
  // Matches "Page 12" as well as "page 12", so the test does not hang on SQLite's exact wording.
  EXPECT_NE(std::string::npos, reports[0].find("age ")) << reports[0];
}

TEST(IntegrityCheck, AFileThatCannotBeOpenedEndsTheCheckAsSound) {
  testing::TempDir dir;
  std::vector<std::string> reports;
  // The directory does not exist and the check opens without the create flag, so the open fails.
  IntegrityCheck check((dir.path() / "missing" / "mavrel.db").string(),
                       [&](const std::string& findings) { reports.push_back(findings); });
  EXPECT_EQ(State::kSound, WaitForVerdict(check));
  EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace mavrel::infrastructure::db
