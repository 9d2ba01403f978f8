#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// One bookkeeping entry ("流水").
struct Transaction {
  int64_t id = 0;           // row id; 0 until the repository's Create sets it
  std::string type;         // "income" or "expense", independent of the category's type
  int64_t amount = 0;       // whole fen; > 0 when written through the use cases
  int64_t category_id = 0;  // the category it is booked under
  std::string note;         // may be empty; a NULL in storage reads as empty
  Time happened_at;         // as the client gave it, offset included
  Time created_at;
  Time updated_at;
  std::optional<int64_t> account_id;  // the account it moved; absent: none
};

}  // namespace mavrel::domain::entity
