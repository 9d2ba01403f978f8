/*
 * Runs SQL on one SQLite handle and reuses prepared statements by their exact text. Prepare and
 * Exec take a kept statement or compile a new one, wrap it in a CachedStatement and bind it; the
 * wrapper's destructor returns it through Keep. The wrapper holds a bare pointer to its
 * connection, so it must be gone before the connection is. Cancelling goes through running_, which
 * SQLite's progress callback polls.
 */
#include "infrastructure/db/connection.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Error;
using base::Fail;
using base::Result;

// Virtual machine steps between two looks at the running statement's context.
constexpr int kProgressSteps = 1000;

Error ArgumentCountError(size_t expected, size_t got) {
  return Error::New(fmt::format("sql: expected {} arguments, got {}", expected, got));
}

bool OnlyBlanks(std::string_view s) {
  return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// ---- CachedStatement ----

CachedStatement::~CachedStatement() {
  if (!stmt_ || owner_ == nullptr) return;  // finalized by stmt_
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  owner_->Keep(std::move(sql_), std::move(stmt_));
}

bool CachedStatement::ReadOnly() const { return sqlite3_stmt_readonly(stmt_.get()) != 0; }

// ---- Connection ----

Connection::Connection(sqlite3* handle) : handle_(handle) {
  // SQLite holds `this` from here on, so the object must stay at its address while the handle is
  // open.
  sqlite3_progress_handler(handle_, kProgressSteps, &Connection::OnProgress, this);
}

Connection::~Connection() { Close(); }

// A nonzero return makes the running statement fail with SQLITE_INTERRUPT, which Failure turns
// into the context's error.
int Connection::OnProgress(void* self) {
  return static_cast<Connection*>(self)->running_.Cancelled() ? 1 : 0;
}

Error Connection::Failure(int code) const {
  if (code == SQLITE_INTERRUPT && running_.Cancelled()) return running_.ErrorIfCancelled();
  return SqliteError(handle_, code);
}

Error Connection::Bind(sqlite3_stmt* stmt, const std::vector<Value>& args, size_t* next) const {
  const int count = sqlite3_bind_parameter_count(stmt);
  // `*next` never exceeds args.size(), so the subtraction cannot wrap. With 3 arguments, 2 of them
  // used, and a statement of 2 parameters, 1 < 2 gives "expected 4 arguments, got 3".
  if (args.size() - *next < static_cast<size_t>(count)) {
    return ArgumentCountError(*next + count, args.size());
  }
  for (int i = 1; i <= count; ++i) {
    const Value& v = args[(*next)++];
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, i, *n);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      // SQLite copies the text, as a statement from Prepare may be stepped after `args` is gone.
      rc = sqlite3_bind_text64(stmt, i, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt, i);
    }
    if (rc != SQLITE_OK) return Failure(rc);
  }
  return {};
}

StmtPtr Connection::TakeKept(std::string_view sql) {
  const auto found = kept_index_.find(sql);
  if (found == kept_index_.end()) return nullptr;
  StmtPtr stmt = std::move(found->second->second);
  kept_.erase(found->second);
  kept_index_.erase(found);
  return stmt;
}

void Connection::Keep(std::string sql, StmtPtr stmt) {
  // The text is there already when two statements of it were in use at once: the first one back is
  // kept.
  if (handle_ == nullptr || kept_index_.count(sql) != 0) return;  // finalized by stmt's deleter
  kept_.emplace_front(std::move(sql), std::move(stmt));
  // The key is a view of the string in the list node, which stays in place as other nodes come and
  // go.
  kept_index_.emplace(kept_.front().first, kept_.begin());
  if (kept_.size() > kKept) {
    kept_index_.erase(kept_.back().first);
    kept_.pop_back();
  }
}

Result<CachedStatement> Connection::Prepare(std::string_view sql, const std::vector<Value>& args) {
  StmtPtr stmt = TakeKept(sql);
  // Only the first statement of `sql` runs; the statement is kept for the
  // text only when it is all of the text, so that Exec never takes it for
  // more.
  bool whole = true;
  if (!stmt) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(handle_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    stmt.reset(raw);
    if (rc != SQLITE_OK) return Fail(Failure(rc));
    if (!stmt) return Fail(Error::New("sql: empty statement"));
    whole = tail == nullptr || OnlyBlanks(sql.substr(static_cast<size_t>(tail - sql.data())));
  }
  CachedStatement prepared(whole ? this : nullptr, std::string(sql), std::move(stmt));
  size_t next = 0;
  if (Error err = Bind(prepared.get(), args, &next)) return Fail(err);
  if (next != args.size()) return Fail(ArgumentCountError(next, args.size()));
  return prepared;
}

Result<int64_t> Connection::Exec(std::string_view sql, const std::vector<Value>& args) {
  size_t next = 0;
  std::string_view rest = sql;
  while (!rest.empty()) {
    StmtPtr stmt = TakeKept(rest);
    // A kept text has only blanks after its statement, so a hit uses up all of `rest`.
    const char* tail = rest.data() + rest.size();
    if (!stmt) {
      sqlite3_stmt* raw = nullptr;
      const int rc = sqlite3_prepare_v3(handle_, rest.data(), static_cast<int>(rest.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, &tail);
      stmt.reset(raw);
      if (rc != SQLITE_OK) return Fail(Failure(rc));
    }
    const std::string_view text = rest;
    rest.remove_prefix(static_cast<size_t>(tail - rest.data()));
    if (!stmt) continue;  // only blanks or a comment were left
    // A lone statement is kept for the next run of the same text; a
    // script's statements are not.
    CachedStatement running(OnlyBlanks(rest) ? this : nullptr, std::string(text), std::move(stmt));
    // `next` runs on across the script: of 3 arguments, a first statement with 2 parameters leaves
    // the third to the second.
    if (Error err = Bind(running.get(), args, &next)) return Fail(err);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(running.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return Fail(Failure(rc));
  }
  // Leftover arguments show only after everything has run; undoing that takes a transaction around
  // the call, as in Database::Write.
  if (next != args.size()) return Fail(ArgumentCountError(next, args.size()));
  return static_cast<int64_t>(sqlite3_last_insert_rowid(handle_));
}

Error Connection::Close() {
  if (handle_ == nullptr) return {};
  // The index goes first, as its keys point into the list's strings. sqlite3_close refuses with
  // SQLITE_BUSY while a statement is unfinalized, and handle_ then stays set for another try.
  kept_index_.clear();
  kept_.clear();
  const int rc = sqlite3_close(handle_);
  if (rc != SQLITE_OK) return Failure(rc);
  handle_ = nullptr;
  return {};
}

}  // namespace mavrel::infrastructure::db
