#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// Money moved between two of the person's own accounts: never income or
// expense. A fee is an expense entry of its own, linked here.
struct Transfer {
  int64_t id = 0;
  int64_t from_account_id = 0;
  int64_t to_account_id = 0;
  int64_t amount = 0;                          // fen, > 0
  int64_t fee = 0;                             // the fee entry's amount; 0 without one
  std::optional<int64_t> fee_transaction_id;   // the fee's expense entry
  std::string note;
  Time happened_at;
  Time created_at;
  Time updated_at;
};

// A balance set by hand ("余额调整"): the difference it made.
struct Adjustment {
  int64_t id = 0;
  int64_t account_id = 0;
  int64_t amount = 0;
  Time happened_at;
  Time created_at;
};

}  // namespace mavrel::domain::entity
