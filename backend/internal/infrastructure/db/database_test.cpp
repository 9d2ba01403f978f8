/*
 * Runs the SQLite wrapper against a real file and checks how it binds arguments, shares
 * connections, cancels, snapshots, rolls back and closes. Each test starts from a fresh store with
 * one empty table and makes its calls through db(). Where two calls must compete, one side is
 * usually a query with RETURNING left half read, which keeps the writer busy, while the other runs
 * in std::async. The order of those steps matters: the held rows must be read to the end before
 * the test waits for the blocked call, or both sides would wait forever.
 */
#include "infrastructure/db/database.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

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
    // A fatal failure in SetUp keeps the test body from running, so no test reaches db() with an
    // empty store_.
    ASSERT_TRUE(store.has_value()) << store.error().Text();
    store_ = std::move(*store);
    ASSERT_TRUE(db().Exec(ctx_, "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, n INTEGER)"));
  }
  Database& db() { return store_->DB(); }

  // Declared before store_ and so destroyed after it: the store goes while its directory still
  // exists.
  TempDir dir_;
  std::unique_ptr<Store> store_;
  // No test cancels this one; tests of cancelling make their own with WithCancel.
  Context ctx_;
};

TEST_F(DatabaseTest, ExecRunsEveryStatementWithItsShareOfArgs) {
  // Four arguments for two statements of two placeholders: the first takes "a" and 1, the second
  // "b" and NULL.
  auto id =
      db().Exec(ctx_, "INSERT INTO t(name, n) VALUES(?, ?); INSERT INTO t(name, n) VALUES(?, ?);",
                {std::string("a"), int64_t{1}, std::string("b"), std::monostate{}});
  ASSERT_TRUE(id.has_value()) << id.error().Text();
  // The table was empty, so the rows get ids 1 and 2, and the value returned matches the later
  // one.
  EXPECT_EQ(2, *id);

  std::string name;
  // Starts at 5 so that the check below proves the NULL cleared it, not that it was empty all
  // along.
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
  // The length is given because a plain literal would end at the NUL: a, NUL, b and the space are
  // 4 bytes, the two Chinese characters 3 each in UTF-8, 10 in all.
  const std::string bytes("a\0b 分类", 10);
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(name) VALUES(?)", {bytes}));
  std::string back;
  int64_t len = 0;
  // SQLite's length() of a text stops at the first NUL, which would give 1 here; cast to a blob it
  // counts the stored bytes.
  EXPECT_EQ(
      "OK",
      Status(
          db().QueryRow(ctx_, "SELECT name, length(CAST(name AS BLOB)) FROM t").Scan(back, len)));
  EXPECT_EQ(bytes, back);
  EXPECT_EQ(10, len);
}

TEST_F(DatabaseTest, QueryRowReportsNoRowsAndQueryErrors) {
  int64_t n = 0;
  // QueryRow itself hands back no error to check; the missing row, like the bad table name below,
  // shows up in Scan.
  const base::Error none = db().QueryRow(ctx_, "SELECT n FROM t WHERE id=?", {int64_t{99}}).Scan(n);
  EXPECT_TRUE(none.Is(ErrNoRows()));
  EXPECT_EQ("SQL logic error: no such table: nope (1)",
            Status(db().QueryRow(ctx_, "SELECT x FROM nope").Scan(n)));
}

TEST_F(DatabaseTest, ReadsWaitNeitherForTheWriterNorForOtherReads) {
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(n) VALUES(1),(2)"));
  auto rows = db().Query(ctx_, "SELECT n FROM t ORDER BY n");
  ASSERT_TRUE(rows.has_value());
  ASSERT_TRUE(rows->Next());  // the read has begun and holds its connection

  auto writer =
      std::async(std::launch::async, [&] { return db().Exec(ctx_, "INSERT INTO t(n) VALUES(3)"); });
  // Five seconds is only the upper limit; the wait ends as soon as the insert does.
  ASSERT_EQ(std::future_status::ready, writer.wait_for(std::chrono::seconds(5)));
  ASSERT_TRUE(writer.get().has_value());
  // A read begun after the commit sees it at once.
  int64_t count = 0;
  // The first read is still open, so this one has to be served without waiting for it.
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT COUNT(*) FROM t").Scan(count)));
  EXPECT_EQ(3, count);

  // The open read keeps the state it began with.
  std::vector<int64_t> seen;
  // Next was already called once above, so the loop scans before it advances; a plain while would
  // lose the row with 1.
  do {
    int64_t n = 0;
    ASSERT_EQ("OK", Status(rows->Scan(n)));
    seen.push_back(n);
  } while (rows->Next());
  // Next gives false when it stops, whatever the reason; this tells the end of the rows from a
  // failure on the way.
  EXPECT_EQ("OK", Status(rows->IterationError()));
  EXPECT_EQ((std::vector<int64_t>{1, 2}), seen);
}

TEST_F(DatabaseTest, WritesTakeTurnsOnTheWriter) {
  // A query that writes runs on the writer and holds it until read to the end.
  auto returning = db().Query(ctx_, "INSERT INTO t(n) VALUES(7) RETURNING n");
  ASSERT_TRUE(returning.has_value()) << returning.error().Text();
  auto second =
      std::async(std::launch::async, [&] { return db().Exec(ctx_, "INSERT INTO t(n) VALUES(8)"); });
  // The timeout is the wanted outcome: the second insert must still be queued while the RETURNING
  // rows are open.
  EXPECT_EQ(std::future_status::timeout, second.wait_for(std::chrono::milliseconds(100)));
  ASSERT_TRUE(returning->Next());
  int64_t n = 0;
  EXPECT_EQ("OK", Status(returning->Scan(n)));
  EXPECT_EQ(7, n);
  // This last call is needed although there is only one row: reaching the end frees the writer,
  // and second.get() below would otherwise never return.
  EXPECT_FALSE(returning->Next());
  EXPECT_TRUE(second.get().has_value());
  int64_t sum = 0;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT SUM(n) FROM t").Scan(sum)));
  // 7 from the held query plus 8 from the queued one.
  EXPECT_EQ(15, sum);
}

TEST_F(DatabaseTest, CancelledContextFailsBeforeAndWhileWaiting) {
  const Context cancelled = Context::WithCancel();
  cancelled.Cancel();
  int64_t n = 0;
  EXPECT_EQ("context canceled", Status(db().Exec(cancelled, "SELECT 1").error()));
  EXPECT_EQ("context canceled", Status(db().QueryRow(cancelled, "SELECT 1").Scan(n)));

  auto rows = db().Query(ctx_, "INSERT INTO t(n) VALUES(1) RETURNING n");
  ASSERT_TRUE(rows.has_value());
  const Context waiting = Context::WithCancel();
  // Exec waits for the writer even for a plain SELECT, so this call blocks behind the rows left
  // open above.
  auto blocked = std::async(std::launch::async, [&] { return db().Exec(waiting, "SELECT 1"); });
  // Gives the other thread time to start waiting; a cancel that came sooner would meet the check
  // made before waiting, which the lines above already cover.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  waiting.Cancel();
  const auto result = blocked.get();
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().Is(Context::CanceledError()));
}

// Writes queued for the one writer each get it in turn once it is free, a
// waiter that gives up on the way included; Close waits for the writer
// still held while another write waits, and that write is refused.
TEST_F(DatabaseTest, QueuedWritesEachGetTheWriterAndCloseWaitsForIt) {
  auto holding = db().Query(ctx_, "INSERT INTO t(n) VALUES(1) RETURNING n");
  ASSERT_TRUE(holding.has_value());
  const Context leaving = Context::WithCancel();
  // The value 1000 is large on purpose: if this insert ran in spite of its cancel, the sum below
  // would give it away.
  auto gives_up = std::async(std::launch::async,
                             [&] { return db().Exec(leaving, "INSERT INTO t(n) VALUES(1000)"); });
  std::vector<std::future<base::Result<int64_t>>> queued;
  for (int i = 0; i < 6; ++i) {
    queued.push_back(std::async(std::launch::async,
                                [&] { return db().Exec(ctx_, "INSERT INTO t(n) VALUES(2)"); }));
  }
  EXPECT_EQ(std::future_status::timeout, queued[0].wait_for(std::chrono::milliseconds(50)));
  leaving.Cancel();
  EXPECT_TRUE(gives_up.get().error().Is(Context::CanceledError()));
  // Reading to the end passes the writer on to the queued inserts.
  while (holding->Next()) {
  }
  for (auto& write : queued) EXPECT_TRUE(write.get().has_value());
  int64_t sum = 0;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT SUM(n) FROM t").Scan(sum)));
  // 1 from the held query and six times 2 from the queue.
  EXPECT_EQ(13, sum);

  auto held = db().Query(ctx_, "INSERT INTO t(n) VALUES(1) RETURNING n");
  ASSERT_TRUE(held.has_value());
  auto waiting =
      std::async(std::launch::async, [&] { return db().Exec(ctx_, "INSERT INTO t(n) VALUES(3)"); });
  // Close blocks until the held rows are read out, which this thread does below, so calling it
  // here directly would hang the test.
  auto closing = std::async(std::launch::async, [&] { return store_->Close(); });
  EXPECT_EQ(std::future_status::timeout, closing.wait_for(std::chrono::milliseconds(100)));
  while (held->Next()) {
  }
  EXPECT_EQ("OK", Status(closing.get()));
  // The insert had not got the writer before Close began, so it fails instead of running once the
  // writer is free.
  EXPECT_EQ("sql: database is closed", Status(waiting.get().error()));
}

TEST_F(DatabaseTest, KeptStatementsRunAgainWithFreshArguments) {
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(name, n) VALUES('a', 1),('b', 2),('c', 3)"));
  constexpr std::string_view kAbove = "SELECT name FROM t WHERE n > ? ORDER BY n";
  for (int round = 0; round < 3; ++round) {
    // Left after one row: the next run starts over.
    auto partial = db().Query(ctx_, kAbove, {int64_t{0}});
    ASSERT_TRUE(partial.has_value());
    ASSERT_TRUE(partial->Next());
    partial->Close();

    // The same text with another argument: above 1 come b and c. If the earlier 0 were still
    // bound, the names would be "abc".
    auto rows = db().Query(ctx_, kAbove, {int64_t{1}});
    ASSERT_TRUE(rows.has_value());
    std::string names;
    while (rows->Next()) {
      std::string name;
      ASSERT_EQ("OK", Status(rows->Scan(name)));
      names += name;
    }
    EXPECT_EQ("bc", names);
    // Statements of other texts in between, more than are kept.
    for (int i = 0; i < 100; ++i) {
      // The number is part of the text, so the 100 statements of a round all differ. They look for
      // n from 100 to 199, which no row has, so the data stays the same.
      ASSERT_TRUE(db().Exec(ctx_, "UPDATE t SET n = n WHERE n = " + std::to_string(100 + i)));
    }
  }
  // A query runs the first statement of its text only (here on the writer);
  // Exec of the same text still runs all of it.
  constexpr std::string_view kTwo =
      "INSERT INTO t(n) VALUES(50) RETURNING n; INSERT INTO t(n) VALUES(60)";
  int64_t n = 0;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, kTwo).Scan(n)));
  EXPECT_EQ(50, n);
  ASSERT_TRUE(db().Exec(ctx_, kTwo));
  int64_t count = 0;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT COUNT(*) FROM t WHERE n >= 50").Scan(count)));
  // QueryRow added one 50, then Exec added a 50 and a 60.
  EXPECT_EQ(3, count);

  // A kept statement still runs after the table it reads has changed shape.
  ASSERT_TRUE(db().Exec(ctx_, "ALTER TABLE t ADD COLUMN extra TEXT"));
  std::string first;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, kAbove, {int64_t{1}}).Scan(first)));
  EXPECT_EQ("b", first);
}

TEST_F(DatabaseTest, CancellingInterruptsARunningStatement) {
  const Context ctx = Context::WithCancel();
  // The recursion has no limit and would never end by itself, so only the cancel can make this
  // call return.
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
  // The caller gets the context's error, not SQLite's own text for an interrupted statement.
  EXPECT_EQ("context canceled", Status(slow.get()));
  EXPECT_TRUE(db().Exec(ctx_, "SELECT 1").has_value());
}

TEST_F(DatabaseTest, LockedByAnotherConnectionGivesTheBusyText) {
  // Shortens the wait for the lock to 50 ms. Exec runs on the writer, the connection the insert
  // below uses too, so the setting applies to it.
  ASSERT_TRUE(db().Exec(ctx_, "pragma busy_timeout(50)"));
  sqlite3* other = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_.path() / "t.db").c_str(), &other));
  // BEGIN IMMEDIATE takes the file's write lock at once, without having to change anything.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  EXPECT_EQ("database is locked (5) (SQLITE_BUSY)",
            Status(db().Exec(ctx_, "INSERT INTO t(n) VALUES(1)").error()));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(DatabaseTest, ReadsUnderASnapshotSeeOneStateOfTheFile) {
  ASSERT_TRUE(db().Exec(ctx_, "INSERT INTO t(n) VALUES(1)"));
  auto count = [&](const Context& ctx) {
    // Starts at -1 so that a failed read can't pass for an empty table.
    int64_t n = -1;
    EXPECT_EQ("OK", Status(db().QueryRow(ctx, "SELECT COUNT(*) FROM t").Scan(n)));
    return n;
  };
  std::vector<int64_t> seen;
  const base::Error err = db().ReadSnapshot(ctx_, [&](const Context& snap) {
    seen.push_back(count(snap));
    // Another writer between two reads of one answer, through the writer and
    // through a connection of its own.
    EXPECT_TRUE(db().Write(ctx_, "INSERT INTO t(n) VALUES(2)"));
    sqlite3* other = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_open((dir_.path() / "t.db").c_str(), &other));
    EXPECT_EQ(SQLITE_OK,
              sqlite3_exec(other, "INSERT INTO t(n) VALUES(3)", nullptr, nullptr, nullptr));
    sqlite3_close(other);
    seen.push_back(count(snap));
    auto rows = db().Query(snap, "SELECT n FROM t");
    EXPECT_TRUE(rows.has_value());
    int64_t rows_seen = 0;
    while (rows && rows->Next()) ++rows_seen;
    seen.push_back(rows_seen);
    // A nested run shares the outer one's state.
    return db().ReadSnapshot(snap, [&](const Context& inner) {
      seen.push_back(count(inner));
      return base::Error();
    });
  });
  EXPECT_EQ("OK", Status(err));
  // In order: the count before the two inserts, the count after them, the rows walked one by one,
  // and the nested count. Outside the snapshot the same query gives 3.
  EXPECT_EQ((std::vector<int64_t>{1, 1, 1, 1}), seen);
  EXPECT_EQ(3, count(ctx_));
}

TEST_F(DatabaseTest, AFailedWriteRollsBackAllOfIt) {
  // The first insert gets id 1 in the empty table, so the second, which asks for id 1, collides.
  auto failed = db().Write(ctx_, "INSERT INTO t(n) VALUES(1); INSERT INTO t(id) VALUES(1)");
  ASSERT_FALSE(failed.has_value());
  int64_t n = -1;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT COUNT(*) FROM t").Scan(n)));
  EXPECT_EQ(0, n);
  // Also shows that the failed write left no transaction open on the writer.
  EXPECT_TRUE(db().Write(ctx_, "INSERT INTO t(n) VALUES(1)"));
}

// With the statements' undo kept in memory, a statement that fails halfway
// is undone alone, as with the default; afterwards the writer is back on
// the default for everyone else's transactions.
TEST_F(DatabaseTest, UndoInMemoryUndoesAFailedStatementAloneAndIsPutBack) {
  const base::Error err = db().WriteTransaction(
      ctx_,
      [&](const Context& tx) {
        EXPECT_TRUE(db().Write(tx, "INSERT INTO t(id, n) VALUES(1, 1)"));
        // Its second row collides, so its first row goes too.
        EXPECT_FALSE(db().Write(tx, "INSERT INTO t(id, n) VALUES(2, 2), (1, 3)"));
        // The body returns no error although one statement failed, so the transaction commits with
        // what the first one wrote.
        return base::Error();
      },
      StatementUndo::kInMemory);
  EXPECT_EQ("OK", Status(err));
  int64_t rows = -1;
  int64_t sum = -1;
  EXPECT_EQ("OK", Status(db().QueryRow(ctx_, "SELECT COUNT(*), SUM(n) FROM t").Scan(rows, sum)));
  // Had the row (2, 2) stayed, the count would be 2 and the sum 3.
  EXPECT_EQ(1, rows);
  EXPECT_EQ(1, sum);
  int64_t temp_store = -1;
  // temp_store belongs to a connection, so it is read inside a write transaction to ask the writer
  // and not a connection for reads.
  EXPECT_EQ("OK", Status(db().WriteTransaction(ctx_, [&](const Context& tx) {
              return db().QueryRow(tx, "pragma temp_store").Scan(temp_store);
            })));
  EXPECT_EQ(0, temp_store);
}

TEST_F(DatabaseTest, AWriteTransactionReadsItsOwnChangesAndEndsAsOne) {
  auto count = [&](const Context& ctx) {
    int64_t n = -1;
    EXPECT_EQ("OK", Status(db().QueryRow(ctx, "SELECT COUNT(*) FROM t").Scan(n)));
    return n;
  };
  const base::Error refused = base::Error::New("refused");
  // The failing round comes first: it must leave the table empty, or the second round would not
  // see the same values.
  for (const bool fail : {true, false}) {
    std::vector<int64_t> seen;
    const base::Error err = db().WriteTransaction(ctx_, [&](const Context& tx) {
      EXPECT_TRUE(db().Write(tx, "INSERT INTO t(n) VALUES(1)"));
      seen.push_back(count(tx));
      // A nested run and a plain Exec join the outer transaction.
      EXPECT_EQ("OK", Status(db().WriteTransaction(tx, [&](const Context& inner) {
                  EXPECT_TRUE(db().Exec(inner, "INSERT INTO t(n) VALUES(2)"));
                  return base::Error();
                })));
      auto rows = db().Query(tx, "SELECT n FROM t ORDER BY n");
      EXPECT_TRUE(rows.has_value());
      while (rows && rows->Next()) {
        int64_t n = 0;
        EXPECT_EQ("OK", Status(rows->Scan(n)));
        seen.push_back(n);
      }
      return fail ? refused : base::Error();
    });
    EXPECT_EQ(fail ? "refused" : "OK", Status(err));
    // The first 1 is the count after one insert; 1 and 2 are the rows, the nested run's among
    // them, read before anything is committed.
    EXPECT_EQ((std::vector<int64_t>{1, 1, 2}), seen);
    EXPECT_EQ(fail ? 0 : 2, count(ctx_)) << "fail=" << fail;
  }
  // The writer is free again.
  EXPECT_TRUE(db().Write(ctx_, "INSERT INTO t(n) VALUES(3)"));
}

TEST_F(DatabaseTest, EveryStatementFailsAfterClose) {
  ASSERT_EQ("OK", Status(store_->Close()));
  int64_t n = 0;
  EXPECT_EQ("sql: database is closed", Status(db().Exec(ctx_, "SELECT 1").error()));
  EXPECT_EQ("sql: database is closed", Status(db().Query(ctx_, "SELECT 1").error()));
  EXPECT_EQ("sql: database is closed", Status(db().QueryRow(ctx_, "SELECT 1").Scan(n)));
  // Closing again is allowed and reports no error.
  EXPECT_EQ("OK", Status(store_->Close()));
}

}  // namespace
}  // namespace mavrel::infrastructure::db
