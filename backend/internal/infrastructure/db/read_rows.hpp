#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// What `read` makes of one row: `read(RowScanner&)` returns a base::Result
// of it.
template <class Read>
using ReadValue = typename std::invoke_result_t<Read&, RowScanner&>::value_type;

// Every row of a query made into a value by `read`, in the query's order.
// The query's own error, the first row `read` refuses, or the error that
// ended the iteration comes back instead.
template <class Read>
base::Result<std::vector<ReadValue<Read>>> ReadAll(base::Result<Rows> rows, Read read) {
  if (!rows) return base::Fail(rows.error());
  std::vector<ReadValue<Read>> all;
  while (rows->Next()) {
    auto one = read(*rows);
    if (!one) return base::Fail(one.error());
    all.push_back(std::move(*one));
  }
  if (base::Error err = rows->IterationError()) return base::Fail(err);
  return all;
}

// The row of a single-row query made into a value by `read`; nullopt when
// the query found no row. Any other error comes back as it is.
template <class Read>
base::Result<std::optional<ReadValue<Read>>> ReadOptional(Row row, Read read) {
  auto one = read(row);
  if (one) return std::optional<ReadValue<Read>>(std::move(*one));
  if (one.error().Is(ErrNoRows())) return std::nullopt;
  return base::Fail(one.error());
}

}  // namespace mavrel::infrastructure::db
