#pragma once

#include <cstdint>
#include <optional>

namespace mavrel::application::dto {

// The JSON body of a request that merges a category into another.
struct CategoryMerge {
  std::optional<int64_t> into_id;  // "into_id"; absent when left out or null
};

}  // namespace mavrel::application::dto
