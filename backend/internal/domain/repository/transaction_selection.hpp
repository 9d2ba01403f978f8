#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/repository/transaction_filter.hpp"

namespace mavrel::domain::repository {

// The entries a batch change acts on: those with the listed ids (ids no
// entry has select nothing), or else every entry matching the filter's
// conditions (its page and size are not read).
struct TransactionSelection {
  std::optional<std::vector<int64_t>> ids;
  TransactionFilter filter;
};

// The selected entries: how many there are, and how many of them are not of
// the type asked about.
struct SelectionCounts {
  int64_t entries = 0;
  int64_t other_type = 0;
};

}  // namespace mavrel::domain::repository
