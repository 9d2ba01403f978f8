#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/transaction_filter.hpp"

namespace mavrel::application::dto {

// The most ids one batch change may list.
inline constexpr int64_t kMaxBatchIds = 100000;

// A batch change of entries as asked for: exactly one of the ids and the
// filter selects the entries.
struct TransactionBatch {
  std::optional<std::vector<int64_t>> ids;
  std::optional<domain::repository::TransactionFilter> filter;
  std::string action;                  // "set_category" or "delete"
  std::optional<int64_t> category_id;  // the target of "set_category"
};

}  // namespace mavrel::application::dto
