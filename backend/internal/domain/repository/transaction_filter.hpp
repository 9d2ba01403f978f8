#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::repository {

// The conditions and the page of a transaction listing.
struct TransactionFilter {
  std::string type;                    // empty: any type; else exact match
  std::optional<int64_t> category_id;  // absent: any category
  std::optional<entity::Time> start;   // happened_at >= Start, compared as stored text
  std::optional<entity::Time> end;     // happened_at <= End, compared as stored text
  int64_t page = 0;                    // 0 or less: the first page
  int64_t size = 0;                    // 0 or less: 50; above 500: 500
};

}  // namespace mavrel::domain::repository
