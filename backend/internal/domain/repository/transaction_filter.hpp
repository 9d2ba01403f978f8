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
  std::optional<int64_t> account_id;   // absent: any account or none
  std::optional<entity::Time> start;   // happened_at >= Start, compared as stored text
  std::optional<entity::Time> end;     // happened_at <= End, compared as stored text
  std::string note_contains;           // empty: any note; else the note holds this text,
                                       // Latin letters of either case alike
  std::optional<int64_t> min_amount;   // amount >= min_amount
  std::optional<int64_t> max_amount;   // amount <= max_amount
  int64_t page = 0;                    // 0 or less: the first page
  int64_t size = 0;                    // 0 or less: 50; above 500: 500
};

}  // namespace mavrel::domain::repository
