#include "infrastructure/db/connection_pool.hpp"

#include <chrono>

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;

// How often a caller waiting for a connection looks at its context.
constexpr auto kWaitPoll = std::chrono::milliseconds(10);

}  // namespace

const Error& ErrClosed() {
  static const Error kErr = Error::New("sql: database is closed");
  return kErr;
}

void Lease::Release() {
  if (pool_ == nullptr) return;
  conn_->SetContext(Context());
  std::exchange(pool_, nullptr)->Give(conn_);
}

ConnectionPool::ConnectionPool(std::vector<std::unique_ptr<Connection>> conns)
    : conns_(std::move(conns)) {
  for (const auto& conn : conns_) free_.push_back(conn.get());
}

Result<Lease> ConnectionPool::Acquire(const Context& ctx) {
  std::unique_lock<std::mutex> lock(mu_);
  while (true) {
    if (closed_) return Fail(ErrClosed());
    if (ctx.Cancelled()) {
      // Woken for a connection it no longer takes, it passes the wake on.
      if (!free_.empty()) freed_.notify_one();
      return Fail(ctx.ErrorIfCancelled());
    }
    if (!free_.empty()) break;
    freed_.wait_for(lock, kWaitPoll);
  }
  Connection* conn = free_.back();
  free_.pop_back();
  lock.unlock();
  conn->SetContext(ctx);
  return Lease(this, conn);
}

void ConnectionPool::Give(Connection* conn) {
  bool closing = false;
  {
    const std::lock_guard<std::mutex> lock(mu_);
    free_.push_back(conn);
    closing = closed_;
  }
  // One connection back is one waiter served: waking them all would only
  // put the others back to sleep (many writes queue for the one writer).
  // Close waits for every connection, so it hears of each.
  if (closing) {
    freed_.notify_all();
  } else {
    freed_.notify_one();
  }
}

Error ConnectionPool::Close() {
  std::unique_lock<std::mutex> lock(mu_);
  closed_ = true;
  freed_.wait(lock, [this] { return free_.size() == conns_.size(); });
  Error first;
  for (const auto& conn : conns_) {
    if (Error err = conn->Close(); err && !first) first = err;
  }
  return first;
}

}  // namespace mavrel::infrastructure::db
