#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::application::dto {

// The JSON body of a request that creates or updates an entry.
struct TransactionInput {
  std::string type;                   // "type"
  int64_t amount = 0;                 // "amount"
  int64_t category_id = 0;            // "category_id"
  std::string note;                   // "note"
  domain::entity::Time happened_at;   // "happened_at"; the zero time when left out or null
  std::optional<int64_t> account_id;  // "account_id"; absent also for null
};

}  // namespace mavrel::application::dto
