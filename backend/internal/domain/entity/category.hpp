#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// A user-defined category of income or expense.
struct Category {
  int64_t ID = 0;                   // row id; 0 until the repository's Create sets it
  std::string Name;                 // never empty when written through the use cases
  std::string Type;                 // "income" or "expense"
  std::optional<int64_t> ParentID;  // absent for a top-level category; set only on creation
  int64_t SortOrder = 0;            // ordering key among categories of the same type
  std::string Icon;                 // free text, may be empty
  Time CreatedAt;
  Time UpdatedAt;
};

}  // namespace mavrel::domain::entity
