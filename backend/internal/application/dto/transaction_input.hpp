#pragma once

#include <cstdint>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::application::dto {

// The JSON body of a request that creates or updates an entry.
struct TransactionInput {
  std::string Type;                 // "type"
  int64_t Amount = 0;               // "amount"
  int64_t CategoryID = 0;           // "category_id"
  std::string Note;                 // "note"
  domain::entity::Time HappenedAt;  // "happened_at"; the zero time when left out or null
};

}  // namespace mavrel::application::dto
