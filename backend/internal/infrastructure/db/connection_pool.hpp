#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/connection.hpp"

namespace mavrel::infrastructure::db {

// "sql: database is closed": every statement after the database is closed.
const base::Error& ErrClosed();

class ConnectionPool;

// The use of one connection of a pool, given back on destruction.
class Lease {
 public:
  Lease(Lease&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)), conn_(other.conn_) {}
  // The use of a connection that another lease holds: releasing it gives
  // nothing back.
  static Lease Borrowed(Connection& conn) { return Lease(nullptr, &conn); }
  Lease& operator=(Lease&&) = delete;
  ~Lease() { Release(); }

  Connection& conn() const { return *conn_; }
  // Gives the connection back now; safe to call twice.
  void Release();

 private:
  friend class ConnectionPool;
  Lease(ConnectionPool* pool, Connection* conn) : pool_(pool), conn_(conn) {}

  ConnectionPool* pool_;
  Connection* conn_;
};

// A fixed set of connections lent out one caller at a time each. A caller
// waits for a free one until its context is cancelled.
class ConnectionPool {
 public:
  explicit ConnectionPool(std::vector<std::unique_ptr<Connection>> conns);
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  bool empty() const { return conns_.empty(); }

  // A free connection, set to `ctx`. Fails with the context's error once it
  // is cancelled, or with ErrClosed after Close.
  base::Result<Lease> Acquire(const base::Context& ctx);

  // Waits until every connection is free, then closes them all; later
  // Acquires fail with ErrClosed. Returns the first close error.
  base::Error Close();

 private:
  friend class Lease;
  void Give(Connection* conn);

  std::vector<std::unique_ptr<Connection>> conns_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<Connection*> free_;  // guarded by mu_
  bool closed_ = false;            // guarded by mu_
};

// A statement ready to run on the connection it was prepared on. The
// statement goes back before the connection does.
struct LeasedStatement {
  Lease lease;
  CachedStatement stmt;
};

}  // namespace mavrel::infrastructure::db
