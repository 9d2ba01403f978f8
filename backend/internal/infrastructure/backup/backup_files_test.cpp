/*
 * Runs the backup code against a real SQLite database and judges a good copy by opening it again:
 * row count and integrity check must read "500/ok". The fixture's own connection stays open
 * meanwhile, so copies are taken beside a live user of the file. Several cases list the backup
 * folder afterwards to see that no temporary file stayed behind.
 */
#include "infrastructure/backup/backup_files.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace mavrel::infrastructure::backup {
namespace {

namespace fs = std::filesystem;

// A temporary folder with a WAL database "live.db" of `rows` rows, kept
// open on `db` as the program keeps its own.
class BackupFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests do not share a database; what an
    // aborted run left there is removed first.
    dir_ =
        fs::temp_directory_path() /
        ("mavrel-backup-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_ / "live.db").string().c_str(), &db_));
    Exec("PRAGMA journal_mode=WAL; CREATE TABLE t(x TEXT);");
    // The recursion stops once i reaches 500, which gives the 500 rows that the expected "500/ok"
    // counts.
    Exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO t SELECT '行 ' || i FROM n");
  }
  void TearDown() override {
    sqlite3_close(db_);
    fs::remove_all(dir_);
  }

  void Exec(const std::string& sql) {
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr)) << sql;
  }

  // "rows/integrity" of a database file.
  static std::string Check(const fs::path& file) {
    // A failed open leaves the result empty and a failed query yields "?", so neither can pass for
    // "500/ok".
    sqlite3* copy = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.string().c_str(), &copy, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      auto one = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string v = "?";
        if (sqlite3_prepare_v2(copy, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
          v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return v;
      };
      out = one("SELECT COUNT(*) FROM t") + "/" + one("PRAGMA integrity_check");
    }
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(copy);
    return out;
  }

  BackupFiles Files() const {
    return BackupFiles((dir_ / "live.db").string(), (dir_ / "backups").string());
  }

  fs::path dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(BackupFilesTest, WriteListRemove) {
  const BackupFiles files = Files();
  EXPECT_TRUE(files.List().value().empty());  // no folder yet
  // An Error converts to true when it holds a failure, so ASSERT_FALSE here means the write
  // succeeded.
  ASSERT_FALSE(files.Write("a.db"));
  EXPECT_EQ("500/ok", Check(dir_ / "backups" / "a.db"));
  EXPECT_EQ(std::vector<std::string>{"a.db"}, files.List().value());
  EXPECT_EQ((dir_ / "backups" / "a.db").string(), files.PathOf("a.db"));
  ASSERT_FALSE(files.Remove("a.db"));
  EXPECT_TRUE(files.List().value().empty());
}

TEST_F(BackupFilesTest, CopyLeavesOutWhatIsNotCommitted) {
  // The 501st row is still uncommitted while the copy is made. Committing it afterwards must not
  // change the copy, which stays at 500.
  Exec("BEGIN; INSERT INTO t VALUES('未提交');");
  const BackupFiles files = Files();
  ASSERT_FALSE(files.Write("during.db"));
  Exec("COMMIT");
  EXPECT_EQ("500/ok", Check(dir_ / "backups" / "during.db"));
}

TEST_F(BackupFilesTest, StreamGivesADatabaseAndLeavesNoFileBehind) {
  const BackupFiles files = Files();
  std::string bytes;
  ASSERT_FALSE(files.Stream([&](std::string_view b) {
    bytes += b;
    return base::Error();
  }));
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before Check
  // opens the file.
  std::ofstream(dir_ / "streamed.db", std::ios::binary) << bytes;
  EXPECT_EQ("500/ok", Check(dir_ / "streamed.db"));
  EXPECT_TRUE(files.List().value().empty());

  // A sink that fails ends the stream with its error; still no file left.
  int calls = 0;
  // The sink's error must come back with its text unaltered, and the sink must not be called again
  // after it.
  EXPECT_EQ("peer gone", files
                             .Stream([&](std::string_view) {
                               ++calls;
                               return base::Error::New("peer gone");
                             })
                             .Text());
  EXPECT_EQ(1, calls);
  EXPECT_TRUE(files.List().value().empty());
}

TEST_F(BackupFilesTest, ADamagedDatabaseGivesNoBackup) {
  // The truncating checkpoint moves all pages from the WAL into live.db. Otherwise intact pages in
  // the WAL could hide the damage done to the file below.
  Exec("CREATE INDEX t_x ON t(x); PRAGMA wal_checkpoint(TRUNCATE);");
  // Scribble over the index's pages: the file still opens, the check fails.
  {
    std::fstream live(dir_ / "live.db", std::ios::in | std::ios::out | std::ios::binary);
    live.seekp(0, std::ios::end);
    const std::streamoff size = live.tellp();
    const std::string junk(2048, '\x5a');
    // Overwrites the tail in place: the length stays the same and the header at the start is
    // untouched, so SQLite still accepts the file.
    live.seekp(size - 2048);
    live.write(junk.data(), junk.size());
  }
  const BackupFiles files = Files();
  const base::Error err = files.Write("damaged.db");
  ASSERT_TRUE(err);
  // The prefix proves that the check refused the copy, not the copying itself; the rest is
  // SQLite's own wording and is left open.
  EXPECT_TRUE(err.Text().starts_with("副本未通过完整性检查: ")) << err.Text();
  EXPECT_TRUE(files.List().value().empty());
}

TEST_F(BackupFilesTest, FailuresAreErrors) {
  // A plain file at the folder's path is not the same as no folder: List has to report an error
  // here instead of an empty list.
  std::ofstream(dir_ / "backups") << "a file where the folder should be";
  const BackupFiles files = Files();
  EXPECT_TRUE(files.Write("x.db"));
  EXPECT_TRUE(files.List().error());
  // Now the source is missing. Write creates the folder before the copy fails, so List reads a
  // folder that exists and must be empty.
  const BackupFiles missing((dir_ / "none.db").string(), (dir_ / "b").string());
  EXPECT_TRUE(missing.Write("x.db"));
  EXPECT_TRUE(missing.List().value().empty());
}

}  // namespace
}  // namespace mavrel::infrastructure::backup
