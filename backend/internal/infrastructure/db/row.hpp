#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "infrastructure/db/value.hpp"

namespace mavrel::infrastructure::db {

class Database;

// The outcome of a single-row query: the first row's values, ErrNoRows, or
// the query's own error. Holds no connection.
class Row final : public RowScanner {
 protected:
  base::Error ScanInto(std::span<const Dest> dests) override;

 private:
  friend class Database;
  Row() = default;

  base::Error err_;
  std::vector<Value> values_;
  std::vector<std::string> names_;
};

}  // namespace mavrel::infrastructure::db
