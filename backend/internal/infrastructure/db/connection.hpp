#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/statement.hpp"
#include "infrastructure/db/value.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

class Connection;

// A prepared statement lent out by a Connection, with its parameters bound.
// Destruction resets it and hands it back, so that the next statement of the
// same text skips preparing.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&& other) noexcept = default;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();

  sqlite3_stmt* get() const { return stmt_.get(); }
  // True when running it cannot change the database file.
  bool ReadOnly() const;

 private:
  friend class Connection;
  // A null `owner` finalizes the statement instead of keeping it.
  CachedStatement(Connection* owner, std::string sql, StmtPtr stmt)
      : owner_(owner), sql_(std::move(sql)), stmt_(std::move(stmt)) {}

  Connection* owner_;
  std::string sql_;
  StmtPtr stmt_;
};

// One SQLite connection and the statements prepared on it. Not thread-safe:
// one caller at a time uses it (see ConnectionPool). Parameters are
// positional ("?"). Every SQLite failure comes back as SqliteError's text.
class Connection {
 public:
  // Takes ownership of an open handle.
  explicit Connection(sqlite3* handle);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return handle_; }

  // The context of the caller now using the connection: once it is
  // cancelled, the running statement is interrupted.
  void SetContext(const base::Context& ctx) { running_ = ctx; }

  // Runs every statement of `sql` in order, handing each its share of
  // `args`; the first failure ends the run. Returns the connection's last
  // inserted row id.
  base::Result<int64_t> Exec(std::string_view sql, const std::vector<Value>& args);
  // The one statement of `sql` with `args` bound.
  base::Result<CachedStatement> Prepare(std::string_view sql, const std::vector<Value>& args);

  // The error for a failed call that returned `code`: the context's own
  // error when the statement was interrupted for it.
  base::Error Failure(int code) const;

  // Finalizes the kept statements and closes the handle; a second call is a no-op.
  base::Error Close();

 private:
  friend class CachedStatement;

  // Statements kept between uses, at most kKept, the least recently used
  // dropped first. A statement in use is out of the cache.
  static constexpr size_t kKept = 64;
  StmtPtr TakeKept(std::string_view sql);
  void Keep(std::string sql, StmtPtr stmt);

  base::Error Bind(sqlite3_stmt* stmt, const std::vector<Value>& args, size_t* next) const;
  static int OnProgress(void* self);

  sqlite3* handle_;
  base::Context running_;
  std::list<std::pair<std::string, StmtPtr>> kept_;  // most recently used first
  std::unordered_map<std::string_view, decltype(kept_)::iterator> kept_index_;
};

}  // namespace mavrel::infrastructure::db
