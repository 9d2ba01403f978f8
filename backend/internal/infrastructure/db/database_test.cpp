#include "infrastructure/db/database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using testing::Status;
using testing::TempDir;

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = Open((dir_.path() / "t.db").string());
    ASSERT_TRUE(store.has_value()) << store.error().Text();
    store_ = std::move(*store);
    ASSERT_TRUE(db().Exec(ctx_, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n INTEGER)"));
  }
  Database& db() { return store_->DB(); }

  TempDir dir_;
  std::unique_ptr<Store> store_;
  Context ctx_;
};

TEST_F(DatabaseTest, ExecRunsEveryStatementWithItsShareOfArgs) {
  auto id =
      db().Exec(ctx_, "INSERT INTO t(name, n) VALUES(?, ?); INSERT INTO t(name, n) VALUES(?, ?);",
                {std::string("a"), int64_t{1}, std::string("b"), std::monostate{}});
  ASSERT_TRUE(id.has_value()) << id.error().Text();
  EXPECT_EQ(2, *id);

  std::string name;
  std::optional<int64_t> n = 5;
  EXPECT_EQ(
      "OK",
      Status(db().QueryRow(ctx_, "SELECT name, n FROM t WHERE id=?", {int64_t{2}}).Scan(name, n)));
  EXPECT_EQ("b", name);
  EXPECT_FALSE(n.has_value());

  EXPECT_EQ("sql: expected 2 arguments, got 1",
            Status(db().Exec(ctx_, "INSERT INTO t(name, n) VALUES(?, ?)", {int64_t{1}}).error()));
}

TEST_F(DatabaseTest, TextIsBoundWithItsExactBytes) {
  const std::string bytes("a\0b 分类", 10);
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(name) VALUES(?)", {bytes}));
  std::string back;
  int64_t len = 0;
  EXPECT_EQ(
      "OK",
      Status(
          db().QueryRow(ctx_, "SELECT name, length(CAST(name AS BLOB)) FROM t").Scan(back, len)));
  EXPECT_EQ(bytes, back);
  EXPECT_EQ(10, len);
}

TEST_F(DatabaseTest, QueryRowReportsNoRowsAndQueryErrors) {
  int64_t n = 0;
  const base::Error none = db().QueryRow(ctx_, "SELECT n FROM t WHERE id=?", {int64_t{99}}).Scan(n);
  EXPECT_TRUE(none.Is(ErrNoRows()));
  EXPECT_EQ("SQL logic error: no such table: nope (1)",
            Status(db().QueryRow(ctx_, "SELECT x FROM nope").Scan(n)));
}

TEST_F(DatabaseTest, RowsHoldTheConnectionUntilReadToTheEnd) {
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(n) VALUES(1),(2)"));
  auto rows = db().Query(ctx_, "SELECT n FROM t ORDER BY n");
  ASSERT_TRUE(rows.has_value());

  auto writer =
      std::async(std::launch::async, [&] { return db().Exec(ctx_, "INSERT INTO t(n) VALUES(3)"); });
  EXPECT_EQ(std::future_status::timeout, writer.wait_for(std::chrono::milliseconds(100)));

  std::vector<int64_t> seen;
  while (rows->Next()) {
    int64_t n = 0;
    ASSERT_EQ("OK", Status(rows->Scan(n)));
    seen.push_back(n);
  }
  EXPECT_EQ("OK", Status(rows->IterationError()));
  EXPECT_EQ((std::vector<int64_t>{1, 2}), seen);
  EXPECT_TRUE(writer.get().has_value());
}

TEST_F(DatabaseTest, CancelledContextFailsBeforeAndWhileWaiting) {
  const Context cancelled = Context::WithCancel();
  cancelled.Cancel();
  EXPECT_EQ("context canceled", Status(db().Exec(cancelled, "SELECT 1").error()));

  auto rows = db().Query(ctx_, "SELECT 1");
  ASSERT_TRUE(rows.has_value());
  const Context waiting = Context::WithCancel();
  auto blocked = std::async(std::launch::async, [&] { return db().Exec(waiting, "SELECT 1"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  waiting.Cancel();
  const auto result = blocked.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().Is(Context::CanceledError()));
}

TEST_F(DatabaseTest, CancellingInterruptsARunningStatement) {
  const Context ctx = Context::WithCancel();
  auto slow = std::async(std::launch::async, [&] {
    int64_t n = 0;
    return db()
        .QueryRow(
            ctx,
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c")
        .Scan(n);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ctx.Cancel();
  EXPECT_EQ("context canceled", Status(slow.get()));
  EXPECT_TRUE(db().Exec(ctx_, "SELECT 1").has_value());
}

TEST_F(DatabaseTest, LockedByAnotherConnectionGivesTheBusyText) {
  ASSERT_TRUE(db().Exec(ctx_, "pragma busy_timeout(50)"));
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_.path() / "t.db").c_str(), &other));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  EXPECT_EQ("database is locked (5) (SQLITE_BUSY)",
            Status(db().Exec(ctx_, "INSERT INTO t(n) VALUES(1)").error()));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(DatabaseTest, EveryStatementFailsAfterClose) {
  ASSERT_EQ("OK", Status(store_->Close()));
  int64_t n = 0;
  EXPECT_EQ("sql: database is closed", Status(db().Exec(ctx_, "SELECT 1").error()));
  EXPECT_EQ("sql: database is closed", Status(db().Query(ctx_, "SELECT 1").error()));
  EXPECT_EQ("sql: database is closed", Status(db().QueryRow(ctx_, "SELECT 1").Scan(n)));
  EXPECT_EQ("OK", Status(store_->Close()));
}

}  // namespace
}  // namespace mavrel::infrastructure::db
