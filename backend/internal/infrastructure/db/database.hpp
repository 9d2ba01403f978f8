#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/value.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace mavrel::infrastructure::db {

// "sql: no rows in result set": what a single-row read reports when the
// query found no row.
const base::Error& ErrNoRows();
// "sql: database is closed": every statement after Database::Close.
const base::Error& ErrClosed();

struct StmtDeleter {
  void operator()(sqlite3_stmt* stmt) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

class Database;

// The rows of a query. Holds the one connection until the last row has been
// read (Next returned false) or Close is called; destruction closes.
class Rows final : public RowScanner {
 public:
  Rows(Rows&&) noexcept = default;
  Rows& operator=(Rows&&) = delete;
  ~Rows() override = default;

  // Moves to the next row; false at the end or on an error (see IterationError), after
  // which the connection has been released.
  bool Next();
  // The error that ended the iteration, if any.
  base::Error IterationError() const { return err_; }
  // Releases the statement and the connection; safe to call twice.
  void Close();

 protected:
  base::Error ScanInto(std::span<const Dest> dests) override;

 private:
  friend class Database;
  Rows(Database* db, std::unique_lock<std::timed_mutex> lock, StmtPtr stmt, base::Context ctx);

  Database* db_;
  // The statement is declared after the lock so that it is finalized before
  // the connection is released.
  std::unique_lock<std::timed_mutex> lock_;
  StmtPtr stmt_;
  base::Context ctx_;
  std::vector<std::string> names_;
  std::vector<Value> values_;  // reused by every Scan
  base::Error err_;
  bool on_row_ = false;
};

// The outcome of a single-row query: the first row's values, ErrNoRows, or
// the query's own error. Holds no connection.
class Row final : public RowScanner {
 protected:
  base::Error ScanInto(std::span<const Dest> dests) override;

 private:
  friend class Database;
  Row() = default;

  base::Error err_;
  std::vector<Value> values_;
  std::vector<std::string> names_;
};

// The handle of the SQL interface over the one SQLite connection. Statements
// are serialised: one runs at a time, and a caller waits for the connection
// until its context is cancelled. Parameters are positional ("?").
//
// Every SQLite failure comes back with the text
// "<general text>: <detailed message> (<extended code>)", the detail left out
// when both texts agree, and " (SQLITE_BUSY)" appended for code 5.
class Database {
 public:
  // Takes ownership of an open connection.
  explicit Database(sqlite3* handle);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs every statement of `sql` in order, handing each its share of
  // `args`; the first failure ends the run. Returns the connection's last
  // inserted row id.
  base::Result<int64_t> Exec(const base::Context& ctx, std::string_view sql,
                             const std::vector<Value>& args = {});
  // Runs a query whose rows are read through the returned Rows.
  base::Result<Rows> Query(const base::Context& ctx, std::string_view sql,
                           const std::vector<Value>& args = {});
  // Runs a query and keeps its first row; the error, or ErrNoRows, comes
  // out of Row::Scan.
  Row QueryRow(const base::Context& ctx, std::string_view sql, const std::vector<Value>& args = {});

  // Closes the connection; later statements fail with ErrClosed.
  base::Error Close();

 private:
  friend class Rows;

  base::Result<std::unique_lock<std::timed_mutex>> Acquire(const base::Context& ctx);
  // Prepares the first statement of `sql` and binds `args` to it.
  base::Result<StmtPtr> Prepare(std::string_view sql, const std::vector<Value>& args);
  base::Error Bind(sqlite3_stmt* stmt, const std::vector<Value>& args, size_t* next) const;
  // The error for a failed call that returned `code`.
  base::Error Failure(int code) const;
  static int OnProgress(void* self);

  std::timed_mutex mu_;
  std::atomic<bool> closed_{false};
  sqlite3* handle_;
  // The context of the statement now running; the progress handler
  // interrupts it once cancelled. Guarded by mu_.
  base::Context running_;
};

}  // namespace mavrel::infrastructure::db
