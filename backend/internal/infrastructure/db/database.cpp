#include "infrastructure/db/database.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>

#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;

// How often a caller waiting for the connection looks at its context.
constexpr auto kWaitPoll = std::chrono::milliseconds(10);
// Virtual machine steps between two looks at the running statement's context.
constexpr int kProgressSteps = 1000;

}  // namespace

const Error& ErrNoRows() {
  static const Error kErr = Error::New("sql: no rows in result set");
  return kErr;
}

const Error& ErrClosed() {
  static const Error kErr = Error::New("sql: database is closed");
  return kErr;
}

Database::Database(sqlite3* handle) : handle_(handle) {
  sqlite3_progress_handler(handle_, kProgressSteps, &Database::OnProgress, this);
}

Database::~Database() { Close(); }

int Database::OnProgress(void* self) {
  return static_cast<Database*>(self)->running_.Cancelled() ? 1 : 0;
}

Result<std::unique_lock<std::timed_mutex>> Database::Acquire(const Context& ctx) {
  if (closed_) return Fail(ErrClosed());
  if (ctx.Cancelled()) return Fail(ctx.ErrorIfCancelled());
  std::unique_lock<std::timed_mutex> lock(mu_, std::defer_lock);
  while (!lock.try_lock_for(kWaitPoll)) {
    if (ctx.Cancelled()) return Fail(ctx.ErrorIfCancelled());
  }
  if (handle_ == nullptr) return Fail(ErrClosed());
  running_ = ctx;
  return lock;
}

Error Database::Failure(int code) const {
  if (code == SQLITE_INTERRUPT && running_.Cancelled()) return running_.ErrorIfCancelled();
  return SqliteError(handle_, code);
}

Error Database::Bind(sqlite3_stmt* stmt, const std::vector<Value>& args, size_t* next) const {
  const int count = sqlite3_bind_parameter_count(stmt);
  if (args.size() - *next < static_cast<size_t>(count)) {
    return Error::New(
        fmt::format("sql: expected {} arguments, got {}", *next + count, args.size()));
  }
  for (int i = 1; i <= count; ++i) {
    const Value& v = args[(*next)++];
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, i, *n);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text64(stmt, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt, i);
    }
    if (rc != SQLITE_OK) return Failure(rc);
  }
  return {};
}

Result<StmtPtr> Database::Prepare(std::string_view sql, const std::vector<Value>& args) {
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) return Fail(Failure(rc));
  if (!stmt) return Fail(Error::New("sql: empty statement"));
  size_t next = 0;
  if (Error err = Bind(stmt.get(), args, &next)) return Fail(err);
  if (next != args.size()) {
    return Fail(Error::New(fmt::format("sql: expected {} arguments, got {}", next, args.size())));
  }
  return stmt;
}

Result<int64_t> Database::Exec(const Context& ctx, std::string_view sql,
                               const std::vector<Value>& args) {
  auto lock = Acquire(ctx);
  if (!lock) return Fail(lock.error());
  const char* tail = sql.data();
  const char* const end = sql.data() + sql.size();
  size_t next = 0;
  while (tail < end) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(handle_, tail, static_cast<int>(end - tail), &raw, &tail);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) return Fail(Failure(rc));
    if (!stmt) continue;  // only blanks or a comment were left
    if (Error err = Bind(stmt.get(), args, &next)) return Fail(err);
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return Fail(Failure(rc));
  }
  if (next != args.size()) {
    return Fail(Error::New(fmt::format("sql: expected {} arguments, got {}", next, args.size())));
  }
  return static_cast<int64_t>(sqlite3_last_insert_rowid(handle_));
}

Result<Rows> Database::Query(const Context& ctx, std::string_view sql,
                             const std::vector<Value>& args) {
  auto lock = Acquire(ctx);
  if (!lock) return Fail(lock.error());
  auto stmt = Prepare(sql, args);
  if (!stmt) return Fail(stmt.error());
  return Rows(this, std::move(*lock), std::move(*stmt), ctx);
}

Row Database::QueryRow(const Context& ctx, std::string_view sql, const std::vector<Value>& args) {
  Row row;
  auto lock = Acquire(ctx);
  if (!lock) {
    row.err_ = lock.error();
    return row;
  }
  auto stmt = Prepare(sql, args);
  if (!stmt) {
    row.err_ = stmt.error();
    return row;
  }
  const int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_ROW) {
    ReadRow(stmt->get(), &row.values_);
    row.names_ = ColumnNames(stmt->get());
  } else if (rc == SQLITE_DONE) {
    row.err_ = ErrNoRows();
  } else {
    row.err_ = Failure(rc);
  }
  return row;
}

Error Database::Close() {
  closed_ = true;
  std::lock_guard<std::timed_mutex> lock(mu_);
  if (handle_ == nullptr) return {};
  const int rc = sqlite3_close(handle_);
  if (rc != SQLITE_OK) return Failure(rc);
  handle_ = nullptr;
  return {};
}

}  // namespace mavrel::infrastructure::db
