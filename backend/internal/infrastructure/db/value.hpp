#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"

namespace mavrel::infrastructure::db {

// A statement parameter or a column value: NULL, a 64-bit INTEGER or TEXT.
// Columns of any other storage class are read as their text.
using Value = std::variant<std::monostate, int64_t, std::string>;

// NULL when absent, the integer otherwise.
Value NullableInt(const std::optional<int64_t>& v);

// A typed destination of a column read. The optional kinds take NULL as
// absent; the plain kinds refuse NULL.
using Dest =
    std::variant<int64_t*, std::string*, std::optional<int64_t>*, std::optional<std::string>*>;

// The one-row source of a scan: reads the current row's columns, in column
// order, into the given destinations.
class RowScanner {
 public:
  virtual ~RowScanner() = default;

  template <class... T>
  base::Error Scan(T&... dests) {
    const Dest list[] = {Dest(&dests)...};
    return ScanInto(list);
  }

 protected:
  virtual base::Error ScanInto(std::span<const Dest> dests) = 0;
};

// Converts one row's values into `dests`. The error names the column:
// `sql: Scan error on column index 5, name "icon": converting NULL to string is unsupported`,
// which wraps the conversion's own failure, which wraps ErrScan.
base::Error ScanValues(const std::vector<Value>& values, const std::vector<std::string>& names,
                       std::span<const Dest> dests);

// What every failure to convert a column's value into its destination wraps.
const base::Error& ErrScan();

}  // namespace mavrel::infrastructure::db
