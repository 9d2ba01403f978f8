#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application::dto {

// The JSON body of a request that sets a monthly budget.
struct BudgetInput {
  std::optional<int64_t> category_id;  // "category_id"; absent or null: all spending
  std::optional<int64_t> amount;       // "amount"; absent when left out or null
  std::string from_month;              // "from_month": "YYYY-MM"
  std::string rollover = "none";       // "rollover"; "none" when left out
};

}  // namespace mavrel::application::dto
