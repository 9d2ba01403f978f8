#include "infrastructure/repository/import_repo_impl.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"
#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Served by idx_txn_happened.
constexpr std::string_view kFindStored =
    "SELECT 1 FROM transactions WHERE happened_at=? AND type=? AND amount=? AND "
    "COALESCE(note,'')=? LIMIT 1";
constexpr std::string_view kInsertCategory =
    "INSERT INTO categories(name,type,parent_id,sort_order,icon,created_at,updated_at) "
    "VALUES(?,?,?,?,?,?,?)";
constexpr std::string_view kInsertTxns =
    "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
    "VALUES";
constexpr std::string_view kTxnValues = "(?,?,?,?,?,?,?)";
// Entries go in by this many per statement: the note index that the
// triggers keep flushes its pending terms at the end of every statement,
// so one row per statement would make it build and merge one small segment
// per entry.
constexpr size_t kRowsPerInsert = 200;
constexpr std::string_view kBegin = "BEGIN IMMEDIATE";
constexpr std::string_view kCommit = "COMMIT";
constexpr std::string_view kRollback = "ROLLBACK";

using base::Error;
using domain::entity::FormatStored;

// One prepared statement, bound and stepped again and again.
class Statement {
 public:
  Statement(sqlite3* handle, std::string_view sql) : handle_(handle) {
    sqlite3_stmt* raw = nullptr;
    rc_ = sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    stmt_.reset(raw);
  }

  Error Prepared() const { return rc_ == SQLITE_OK ? Error() : db::SqliteError(handle_, rc_); }

  Statement& Text(int i, std::string_view s) {
    if (rc_ == SQLITE_OK)
      rc_ = sqlite3_bind_text64(stmt_.get(), i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
  }
  Statement& Int(int i, int64_t n) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_.get(), i, n);
    return *this;
  }
  Statement& Null(int i) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_null(stmt_.get(), i);
    return *this;
  }

  // Runs the statement once; `row` tells whether it produced a row. The
  // statement is reset for the next run either way.
  Error Step(bool* row = nullptr) {
    if (rc_ != SQLITE_OK) return db::SqliteError(handle_, rc_);
    const int rc = sqlite3_step(stmt_.get());
    sqlite3_reset(stmt_.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db::SqliteError(handle_, rc);
    if (row) *row = rc == SQLITE_ROW;
    return {};
  }

 private:
  sqlite3* handle_;
  db::StmtPtr stmt_;
  int rc_ = SQLITE_OK;
};

Error Run(sqlite3* handle, std::string_view sql) {
  Statement s(handle, sql);
  return s.Step();
}

}  // namespace

base::Result<std::vector<bool>> ImportRepo::FindStored(
    const base::Context& ctx, std::span<const domain::entity::Transaction* const> entries) const {
  std::vector<bool> found(entries.size());
  const Error err = db_.WithReader(ctx, [&](sqlite3* handle) -> Error {
    Statement find(handle, kFindStored);
    if (auto err = find.Prepared()) return err;
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& t = *entries[i];
      bool row = false;
      find.Text(1, FormatStored(t.happened_at)).Text(2, t.type).Int(3, t.amount).Text(4, t.note);
      if (auto err = find.Step(&row)) return err;
      found[i] = row;
    }
    return {};
  });
  if (err) return base::Fail(err);
  return found;
}

Error ImportRepo::InsertAll(const base::Context& /*ctx*/,
                            std::vector<domain::entity::Category>& categories,
                            std::span<domain::repository::ImportEntry* const> entries) const {
  // Once begun, the write runs to its commit or rollback whatever happens to
  // the request: an interrupted ROLLBACK would leave the transaction open.
  return db_.WithWriter(base::Context(), [&](sqlite3* handle) -> Error {
    if (auto err = Run(handle, kBegin)) return err;
    auto write = [&]() -> Error {
      Statement category(handle, kInsertCategory);
      if (auto err = category.Prepared()) return err;
      for (auto& c : categories) {
        category.Text(1, c.name).Text(2, c.type);
        if (c.parent_id) {
          category.Int(3, *c.parent_id);
        } else {
          category.Null(3);
        }
        category.Int(4, c.sort_order)
            .Text(5, c.icon)
            .Text(6, FormatStored(c.created_at))
            .Text(7, FormatStored(c.updated_at));
        if (auto err = category.Step()) return err;
        c.id = sqlite3_last_insert_rowid(handle);
      }
      // A statement of kRowsPerInsert rows, and one for the rest.
      const auto statement_for = [&](size_t rows) {
        std::string sql(kInsertTxns);
        for (size_t i = 0; i < rows; ++i) {
          if (i > 0) sql += ',';
          sql += kTxnValues;
        }
        return Statement(handle, sql);
      };
      std::optional<Statement> full;
      for (size_t begin = 0; begin < entries.size(); begin += kRowsPerInsert) {
        const size_t rows = std::min(kRowsPerInsert, entries.size() - begin);
        std::optional<Statement> rest;
        if (rows == kRowsPerInsert && !full) full.emplace(statement_for(rows));
        if (rows != kRowsPerInsert) rest.emplace(statement_for(rows));
        Statement& insert = rows == kRowsPerInsert ? *full : *rest;
        if (auto err = insert.Prepared()) return err;
        for (size_t i = 0; i < rows; ++i) {
          domain::repository::ImportEntry& e = *entries[begin + i];
          if (e.new_category) e.txn.category_id = categories[*e.new_category].id;
          const auto& t = e.txn;
          const int at = static_cast<int>(i * 7);
          insert.Text(at + 1, t.type)
              .Int(at + 2, t.amount)
              .Int(at + 3, t.category_id)
              .Text(at + 4, t.note)
              .Text(at + 5, FormatStored(t.happened_at))
              .Text(at + 6, FormatStored(t.created_at))
              .Text(at + 7, FormatStored(t.updated_at));
        }
        if (auto err = insert.Step()) return err;
        // The rows of one statement take consecutive ids (AUTOINCREMENT,
        // and this connection is the only writer while it holds the lock).
        const int64_t last = sqlite3_last_insert_rowid(handle);
        for (size_t i = 0; i < rows; ++i) {
          entries[begin + i]->txn.id = last - static_cast<int64_t>(rows - 1 - i);
        }
      }
      return Run(handle, kCommit);
    };
    Error err = write();
    if (err && !sqlite3_get_autocommit(handle)) Run(handle, kRollback);
    return err;
  });
}

}  // namespace mavrel::infrastructure::repository
