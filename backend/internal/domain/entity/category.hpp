#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// A user-defined category of income or expense.
struct Category {
  int64_t id = 0;                    // row id; 0 until the repository's Create sets it
  std::string name;                  // never empty when written through the use cases
  std::string type;                  // "income" or "expense"
  std::optional<int64_t> parent_id;  // absent for a top-level category; set only on creation
  int64_t sort_order = 0;            // ordering key among categories of the same type
  std::string icon;                  // free text, may be empty
  Time created_at;
  Time updated_at;
};

}  // namespace mavrel::domain::entity
