/*
 * Returns the query's own error when one is kept, otherwise converts the kept values into the
 * destinations.
 */
#include "infrastructure/db/row.hpp"

namespace mavrel::infrastructure::db {

using base::Error;

Error Row::ScanInto(std::span<const Dest> dests) {
  if (err_) return err_;
  return ScanValues(values_, names_, dests);
}

}  // namespace mavrel::infrastructure::db
