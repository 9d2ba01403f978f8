#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application::dto {

// The JSON body of a request that creates or updates a category. Keys that
// are left out leave their field at the zero value.
struct CategoryInput {
  std::string Name;                 // "name"
  std::string Type;                 // "type"
  std::optional<int64_t> ParentID;  // "parent_id"; absent also for null
  int64_t SortOrder = 0;            // "sort_order"
  std::string Icon;                 // "icon"
};

}  // namespace mavrel::application::dto
