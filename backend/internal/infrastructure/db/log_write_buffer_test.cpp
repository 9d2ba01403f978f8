#include "infrastructure/db/log_write_buffer.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

sqlite3* OpenWith(const std::string& path, const char* vfs) {
  sqlite3* db = nullptr;
  EXPECT_EQ(SQLITE_OK,
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs));
  return db;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message))
      << (message ? message : "") << " in " << sql;
  sqlite3_free(message);
}

std::string One(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr));
  std::string text;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* value = sqlite3_column_text(stmt, 0);
    text = value ? reinterpret_cast<const char*>(value) : "";
  }
  sqlite3_finalize(stmt);
  return text;
}

// Rows of 300 bytes, enough that each commit below spans many buffers.
std::string Insert(int from, int to) {
  return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
         " UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(to) +
         ") INSERT INTO t SELECT i, printf('%.300c', 'x') FROM n";
}

// Whatever the sync setting, a commit written through the buffer is read
// whole by another connection (on the platform's own file system) at once;
// and a transaction whose pages spill to the log mid-way, re-read and
// rewritten there, keeps what it wrote and undoes what it rolled back.
TEST(LogWriteBufferTest, EveryCommitIsReadWholeAtOnceAndTheFileStaysSound) {
  ASSERT_NE(nullptr, LogWriteBufferVfs());
  for (const char* sync : {"OFF", "NORMAL", "FULL"}) {
    SCOPED_TRACE(sync);
    testing::TempDir dir;
    const std::string path = (dir.path() / "t.db").string();
    sqlite3* writer = OpenWith(path, LogWriteBufferVfs());
    Exec(writer, std::string("pragma journal_mode=WAL; pragma synchronous=") + sync +
                     "; pragma cache_size=10; CREATE TABLE t(id INTEGER PRIMARY KEY, x TEXT)");
    sqlite3* reader = OpenWith(path, nullptr);
    for (int round = 0; round < 3; ++round) {
      Exec(writer, Insert(round * 2000 + 1, round * 2000 + 2000));
      EXPECT_EQ(std::to_string((round + 1) * 2000), One(reader, "SELECT count(*) FROM t"));
    }
    Exec(writer,
         "BEGIN; UPDATE t SET x = 'y' || x; SAVEPOINT s; DELETE FROM t WHERE id > 100; "
         "ROLLBACK TO s; UPDATE t SET x = 'z' WHERE id <= 10; COMMIT");
    EXPECT_EQ(
        "6000|10|5990",
        One(reader, "SELECT count(*) || '|' || sum(x = 'z') || '|' || sum(x LIKE 'yx%') FROM t"));
    EXPECT_EQ(SQLITE_OK, sqlite3_close(reader));
    EXPECT_EQ(SQLITE_OK, sqlite3_close(writer));
    sqlite3* check = OpenWith(path, nullptr);
    EXPECT_EQ("ok", One(check, "pragma integrity_check"));
    EXPECT_EQ("6000", One(check, "SELECT count(*) FROM t"));
    sqlite3_close(check);
  }
}

}  // namespace
}  // namespace mavrel::infrastructure::db
