/*
 * Steps a leased statement one row at a time and drops the lease once stepping ends, fails or is
 * cancelled.
 */
#include "infrastructure/db/rows.hpp"

#include <sqlite3.h>

namespace mavrel::infrastructure::db {

using base::Context;
using base::Error;

// The names are read through leased_, which the class declares, and so initialises, before names_.
Rows::Rows(LeasedStatement leased, Context ctx)
    : leased_(std::move(leased)), ctx_(std::move(ctx)), names_(ColumnNames(leased_->stmt.get())) {}

bool Rows::Next() {
  on_row_ = false;
  if (!leased_) return false;
  if (ctx_.Cancelled()) {
    err_ = ctx_.ErrorIfCancelled();
    Close();
    return false;
  }
  const int rc = sqlite3_step(leased_->stmt.get());
  if (rc == SQLITE_ROW) {
    on_row_ = true;
    return true;
  }
  // The failure is asked of the leased connection, so it must be taken before Close drops the
  // lease.
  if (rc != SQLITE_DONE) err_ = leased_->lease.conn().Failure(rc);
  Close();
  return false;
}

void Rows::Close() {
  on_row_ = false;
  leased_.reset();
}

Error Rows::ScanInto(std::span<const Dest> dests) {
  if (!on_row_) return Error::New("sql: Scan called without calling Next");
  ReadRow(leased_->stmt.get(), &values_);
  return ScanValues(values_, names_, dests);
}

}  // namespace mavrel::infrastructure::db
