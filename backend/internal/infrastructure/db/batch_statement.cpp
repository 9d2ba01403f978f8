/*
 * Runs one statement repeatedly on a raw SQLite handle that it borrows and does not close. The
 * constructor and the binders share rc_: after the first failure later binds do nothing, so a
 * chain of calls needs one check, at the run. Values stay bound from run to run until bound anew.
 */
#include "infrastructure/db/batch_statement.hpp"

#include <sqlite3.h>

#include <string>

#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::db {

BatchStatement::BatchStatement(sqlite3* handle, std::string_view sql, std::string_view values,
                               size_t rows)
    : handle_(handle) {
  std::string text(sql);
  // With `rows` 3, "(?,?)" becomes "(?,?),(?,?),(?,?)", parameters 1 to 6. Empty `values` leaves
  // `sql` as given, whatever `rows` is.
  for (size_t i = 0; !values.empty() && i < rows; ++i) {
    if (i > 0) text += ',';
    text += values;
  }
  sqlite3_stmt* raw = nullptr;
  rc_ = sqlite3_prepare_v2(handle, text.data(), static_cast<int>(text.size()), &raw, nullptr);
  stmt_.reset(raw);
}

BatchStatement& BatchStatement::Text(int i, std::string_view s) {
  if (rc_ == SQLITE_OK)
    rc_ = sqlite3_bind_text64(stmt_.get(), i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

BatchStatement& BatchStatement::Int(int i, int64_t n) {
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(stmt_.get(), i, n);
  return *this;
}

BatchStatement& BatchStatement::Null(int i) {
  if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_null(stmt_.get(), i);
  return *this;
}

base::Error BatchStatement::Step(bool* row) {
  if (rc_ != SQLITE_OK) return SqliteError(handle_, rc_);
  const int rc = sqlite3_step(stmt_.get());
  sqlite3_reset(stmt_.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqliteError(handle_, rc);
  if (row) *row = rc == SQLITE_ROW;
  return {};
}

base::Error BatchStatement::StepRows(
    const std::function<void(const std::vector<Value>& values)>& row) {
  if (rc_ != SQLITE_OK) return SqliteError(handle_, rc_);
  std::vector<Value> values;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
    ReadRow(stmt_.get(), &values);
    // `values` is reused for the next row, so the callback must copy what it keeps.
    row(values);
  }
  sqlite3_reset(stmt_.get());
  if (rc != SQLITE_DONE) return SqliteError(handle_, rc);
  return {};
}

int64_t BatchStatement::LastInsertId() const { return sqlite3_last_insert_rowid(handle_); }

base::Error InWriteTransaction(sqlite3* handle, const std::function<base::Error()>& work) {
  if (auto err = BatchStatement(handle, "BEGIN IMMEDIATE").Step()) return err;
  base::Error err = work();
  if (!err) err = BatchStatement(handle, "COMMIT").Step();
  // SQLite ends the transaction itself on some errors, and autocommit is then back on. The
  // rollback's own result is dropped, so the caller gets the first error.
  if (err && !sqlite3_get_autocommit(handle)) BatchStatement(handle, "ROLLBACK").Step();
  return err;
}

}  // namespace mavrel::infrastructure::db
