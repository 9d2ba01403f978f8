#include "infrastructure/db/database.hpp"

#include <sqlite3.h>

#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;

std::vector<std::unique_ptr<Connection>> OneConnection(std::unique_ptr<Connection> conn) {
  std::vector<std::unique_ptr<Connection>> list;
  list.push_back(std::move(conn));
  return list;
}

Result<LeasedStatement> PrepareOn(ConnectionPool& pool, const Context& ctx, std::string_view sql,
                                  const std::vector<Value>& args) {
  auto lease = pool.Acquire(ctx);
  if (!lease) return Fail(lease.error());
  auto stmt = lease->conn().Prepare(sql, args);
  if (!stmt) return Fail(stmt.error());
  return LeasedStatement{std::move(*lease), std::move(*stmt)};
}

constexpr std::string_view kBeginWrite = "BEGIN IMMEDIATE";
constexpr std::string_view kBeginRead = "BEGIN";
constexpr std::string_view kCommit = "COMMIT";
constexpr std::string_view kRollback = "ROLLBACK";
constexpr std::string_view kUndoInMemory = "pragma temp_store(MEMORY)";
constexpr std::string_view kUndoInFiles = "pragma temp_store(DEFAULT)";

// Runs `body` between BEGIN IMMEDIATE and COMMIT on `conn`, rolling back
// when either fails.
Result<int64_t> InTransaction(Connection& conn, const std::function<Result<int64_t>()>& body) {
  // Without a transaction of its own, a statement that fails can leave the
  // connection holding the old read state (a virtual table's open reader),
  // and the next write then fails for good with SQLITE_BUSY_SNAPSHOT once
  // another program has written. An explicit transaction ends with a
  // ROLLBACK that closes everything it opened.
  if (auto begun = conn.Exec(kBeginWrite, {}); !begun) return begun;
  auto done = body();
  if (done) {
    if (auto committed = conn.Exec(kCommit, {}); !committed) done = Fail(committed.error());
  }
  if (!done && !sqlite3_get_autocommit(conn.handle())) {
    // Rolled back even when the request has gone: a transaction left open
    // would hold the write lock.
    conn.SetContext(Context());
    (void)conn.Exec(kRollback, {});
  }
  return done;
}

}  // namespace

const Error& ErrNoRows() {
  static const Error kErr = Error::New("sql: no rows in result set");
  return kErr;
}

Database::Database(std::unique_ptr<Connection> writer,
                   std::vector<std::unique_ptr<Connection>> readers)
    : writer_(OneConnection(std::move(writer))), readers_(std::move(readers)) {}

Database::~Database() { Close(); }

// The reader that a ReadSnapshot run holds, carried by its context under
// the address of the reader pool (the held writer goes under the writer
// pool's).
struct Database::Snapshot {
  Lease lease;
};

// The writer that a WriteTransaction run holds, carried by its context.
struct Database::HeldWriter {
  Connection* conn;
};

Connection* Database::HeldBy(const Context& ctx) const {
  auto* held = static_cast<HeldWriter*>(ctx.Value(&writer_));
  if (held == nullptr) return nullptr;
  held->conn->SetContext(ctx);
  return held->conn;
}

Result<LeasedStatement> Database::PrepareQuery(const Context& ctx, std::string_view sql,
                                               const std::vector<Value>& args) {
  if (Connection* held = HeldBy(ctx)) {
    auto stmt = held->Prepare(sql, args);
    if (!stmt) return Fail(stmt.error());
    return LeasedStatement{Lease::Borrowed(*held), std::move(*stmt)};
  }
  if (auto* snapshot = static_cast<Snapshot*>(ctx.Value(&readers_))) {
    Connection& conn = snapshot->lease.conn();
    conn.SetContext(ctx);
    auto stmt = conn.Prepare(sql, args);
    if (!stmt) return Fail(stmt.error());
    if (stmt->ReadOnly()) return LeasedStatement{Lease::Borrowed(conn), std::move(*stmt)};
  } else if (!readers_.empty()) {
    auto read = PrepareOn(readers_, ctx, sql, args);
    if (!read || read->stmt.ReadOnly()) return read;
  }
  return PrepareOn(writer_, ctx, sql, args);
}

Result<int64_t> Database::Exec(const Context& ctx, std::string_view sql,
                               const std::vector<Value>& args) {
  if (Connection* held = HeldBy(ctx)) return held->Exec(sql, args);
  auto lease = writer_.Acquire(ctx);
  if (!lease) return Fail(lease.error());
  return lease->conn().Exec(sql, args);
}

Result<int64_t> Database::Write(const Context& ctx, std::string_view sql,
                                const std::vector<Value>& args) {
  if (Connection* held = HeldBy(ctx)) return held->Exec(sql, args);
  auto lease = writer_.Acquire(ctx);
  if (!lease) return Fail(lease.error());
  Connection& conn = lease->conn();
  return InTransaction(conn, [&] { return conn.Exec(sql, args); });
}

Error Database::WriteTransaction(const Context& ctx,
                                 const std::function<Error(const Context&)>& work,
                                 StatementUndo undo) {
  if (HeldBy(ctx) != nullptr) return work(ctx);
  auto lease = writer_.Acquire(ctx);
  if (!lease) return lease.error();
  Connection& conn = lease->conn();
  // SQLite reads the setting when the transaction begins, and keeps the
  // statements' undo in memory without a limit under it: it is set for this
  // one transaction and put back before the writer goes to anyone else.
  const bool in_memory = undo == StatementUndo::kInMemory;
  if (in_memory) {
    if (auto set = conn.Exec(kUndoInMemory, {}); !set) return set.error();
  }
  const Context held = ctx.WithValue(&writer_, std::make_shared<HeldWriter>(HeldWriter{&conn}));
  auto done = InTransaction(conn, [&]() -> Result<int64_t> {
    if (Error err = work(held)) return Fail(err);
    return 0;
  });
  if (in_memory) {
    conn.SetContext(Context());
    if (auto reset = conn.Exec(kUndoInFiles, {}); !reset && done) return reset.error();
  }
  return done ? Error() : done.error();
}

Error Database::ReadSnapshot(const Context& ctx, const std::function<Error(const Context&)>& work) {
  if (readers_.empty() || ctx.Value(&readers_) != nullptr) return work(ctx);
  auto lease = readers_.Acquire(ctx);
  if (!lease) return lease.error();
  Connection& conn = lease->conn();
  if (auto begun = conn.Exec(kBeginRead, {}); !begun) return begun.error();
  auto snapshot = std::make_shared<Snapshot>(Snapshot{Lease::Borrowed(conn)});
  Error err = work(ctx.WithValue(&readers_, snapshot));
  conn.SetContext(Context());
  if (auto ended = conn.Exec(kCommit, {}); !ended && !err) err = ended.error();
  return err;
}

Error Database::WithWriter(const Context& ctx, const std::function<Error(sqlite3*)>& work) {
  if (Connection* held = HeldBy(ctx)) return work(held->handle());
  auto lease = writer_.Acquire(ctx);
  if (!lease) return lease.error();
  return work(lease->conn().handle());
}

Error Database::WithReader(const Context& ctx, const std::function<Error(sqlite3*)>& work) {
  auto lease = (readers_.empty() ? writer_ : readers_).Acquire(ctx);
  if (!lease) return lease.error();
  return work(lease->conn().handle());
}

Result<Rows> Database::Query(const Context& ctx, std::string_view sql,
                             const std::vector<Value>& args) {
  auto leased = PrepareQuery(ctx, sql, args);
  if (!leased) return Fail(leased.error());
  return Rows(std::move(*leased), ctx);
}

Row Database::QueryRow(const Context& ctx, std::string_view sql, const std::vector<Value>& args) {
  Row row;
  auto leased = PrepareQuery(ctx, sql, args);
  if (!leased) {
    row.err_ = leased.error();
    return row;
  }
  sqlite3_stmt* stmt = leased->stmt.get();
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    ReadRow(stmt, &row.values_);
    row.names_ = ColumnNames(stmt);
  } else if (rc == SQLITE_DONE) {
    row.err_ = ErrNoRows();
  } else {
    row.err_ = leased->lease.conn().Failure(rc);
  }
  return row;
}

Error Database::Close() {
  const Error readers = readers_.Close();
  const Error writer = writer_.Close();
  return readers ? readers : writer;
}

}  // namespace mavrel::infrastructure::db
