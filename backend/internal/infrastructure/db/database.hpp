#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/connection.hpp"
#include "infrastructure/db/connection_pool.hpp"
#include "infrastructure/db/row.hpp"
#include "infrastructure/db/rows.hpp"
#include "infrastructure/db/value.hpp"

namespace mavrel::infrastructure::db {

// Where a statement inside a write transaction keeps the pages it changes,
// to undo just that statement: in WAL mode, every page it writes.
enum class StatementUndo { kInFiles, kInMemory };

// "sql: no rows in result set": what a single-row read reports when the
// query found no row.
const base::Error& ErrNoRows();

// The handle of the SQL interface over one SQLite file: one writer
// connection and a pool of reader connections. Exec, and every query that
// may write, runs on the writer, one at a time; a query that only reads runs
// on any free reader, so reads wait neither for the writer nor for one
// another (in WAL mode each reads the last commit before it began). A caller
// waits for its connection until its context is cancelled. Parameters are
// positional ("?").
//
// Every SQLite failure comes back with the text
// "<general text>: <detailed message> (<extended code>)", the detail left out
// when both texts agree, and " (SQLITE_BUSY)" appended for code 5.
class Database {
 public:
  // Takes ownership of the connections. Without readers every statement
  // runs on the writer.
  Database(std::unique_ptr<Connection> writer, std::vector<std::unique_ptr<Connection>> readers);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs every statement of `sql` in order on the writer, handing each its
  // share of `args`; the first failure ends the run. Returns the writer's
  // last inserted row id.
  base::Result<int64_t> Exec(const base::Context& ctx, std::string_view sql,
                             const std::vector<Value>& args = {});
  // Exec in one write transaction that takes the write lock first, so that
  // it starts from the file's newest state whoever wrote it; a failure rolls
  // all of it back. For every change the program makes.
  base::Result<int64_t> Write(const base::Context& ctx, std::string_view sql,
                              const std::vector<Value>& args = {});
  // Runs `work` in one such write transaction, for a change that must read
  // before it writes: under the context handed to `work`, every statement of
  // this database (queries, Exec and Write alike) runs on the writer inside
  // the transaction and sees its changes, and nothing else writes until it
  // ends. An error from `work` or from the commit rolls all of it back.
  // Nested runs join the outer one.
  // `undo` says where each statement keeps what undoes it: SQLite's temporary
  // files by default; in memory for a change of many rows whose size is known
  // to be modest, where those files would take most of the time.
  base::Error WriteTransaction(const base::Context& ctx,
                               const std::function<base::Error(const base::Context&)>& work,
                               StatementUndo undo = StatementUndo::kInFiles);
  // Runs a query whose rows are read through the returned Rows.
  base::Result<Rows> Query(const base::Context& ctx, std::string_view sql,
                           const std::vector<Value>& args = {});
  // Runs a query and keeps its first row; the error, or ErrNoRows, comes
  // out of Row::Scan.
  Row QueryRow(const base::Context& ctx, std::string_view sql, const std::vector<Value>& args = {});

  // Runs `work` on the writer, held for the whole run: for work of many
  // statements that prepares once and steps many times. The context
  // interrupts the work once cancelled. `work` must leave no transaction
  // open. Under the context of a WriteTransaction run, `work` runs inside
  // that transaction.
  base::Error WithWriter(const base::Context& ctx,
                         const std::function<base::Error(sqlite3* handle)>& work);
  // Whether `ctx` is the context of a WriteTransaction run.
  bool HoldsWriter(const base::Context& ctx) const { return ctx.Value(&writer_) != nullptr; }
  // The same on a reader (the writer when there are none): `work` only reads.
  base::Error WithReader(const base::Context& ctx,
                         const std::function<base::Error(sqlite3* handle)>& work);

  // Runs `work` with a context under which every query of this database
  // reads one state of the file: one reader holds a read transaction for the
  // whole run, so an answer made of several statements is never torn by a
  // write between them. Statements that write still go to the writer. Nested
  // runs share the outer one's state. Without readers it runs `work` as it is.
  base::Error ReadSnapshot(const base::Context& ctx,
                           const std::function<base::Error(const base::Context&)>& work);

  // Waits for the statements running, then closes every connection, the
  // writer last; later statements fail with ErrClosed.
  base::Error Close();

 private:
  // `sql` prepared on a reader when it only reads, else on the writer.
  base::Result<LeasedStatement> PrepareQuery(const base::Context& ctx, std::string_view sql,
                                             const std::vector<Value>& args);

  struct Snapshot;
  struct HeldWriter;

  // The writer a WriteTransaction run under `ctx` holds, now running for
  // `ctx`; null outside such a run.
  Connection* HeldBy(const base::Context& ctx) const;

  ConnectionPool writer_;
  ConnectionPool readers_;
};

}  // namespace mavrel::infrastructure::db
