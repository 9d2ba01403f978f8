#include "infrastructure/db/rows.hpp"

#include <sqlite3.h>

#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

using base::Context;
using base::Error;

Rows::Rows(Database* db, std::unique_lock<std::timed_mutex> lock, StmtPtr stmt, Context ctx)
    : db_(db),
      lock_(std::move(lock)),
      stmt_(std::move(stmt)),
      ctx_(std::move(ctx)),
      names_(ColumnNames(stmt_.get())) {}

bool Rows::Next() {
  on_row_ = false;
  if (!stmt_) return false;
  if (ctx_.Cancelled()) {
    err_ = ctx_.ErrorIfCancelled();
    Close();
    return false;
  }
  db_->running_ = ctx_;
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) {
    on_row_ = true;
    return true;
  }
  if (rc != SQLITE_DONE) err_ = db_->Failure(rc);
  Close();
  return false;
}

void Rows::Close() {
  on_row_ = false;
  stmt_.reset();
  if (lock_.owns_lock()) lock_.unlock();
}

Error Rows::ScanInto(std::span<const Dest> dests) {
  if (!on_row_) return Error::New("sql: Scan called without calling Next");
  ReadRow(stmt_.get(), &values_);
  return ScanValues(values_, names_, dests);
}

}  // namespace mavrel::infrastructure::db
