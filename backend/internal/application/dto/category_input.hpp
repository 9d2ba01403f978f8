#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application::dto {

// The JSON body of a request that creates or updates a category. Keys that
// are left out leave their field at the zero value.
struct CategoryInput {
  std::string name;                  // "name"
  std::string type;                  // "type"
  std::optional<int64_t> parent_id;  // "parent_id"; absent also for null
  int64_t sort_order = 0;            // "sort_order"
  std::string icon;                  // "icon"
};

}  // namespace mavrel::application::dto
