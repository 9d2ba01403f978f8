#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/row.hpp"
#include "infrastructure/db/rows.hpp"
#include "infrastructure/db/statement.hpp"
#include "infrastructure/db/value.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace mavrel::infrastructure::db {

// "sql: no rows in result set": what a single-row read reports when the
// query found no row.
const base::Error& ErrNoRows();
// "sql: database is closed": every statement after Database::Close.
const base::Error& ErrClosed();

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
