#pragma once

#include <cstdint>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// One bookkeeping entry ("流水").
struct Transaction {
  int64_t ID = 0;          // row id; 0 until the repository's Create sets it
  std::string Type;        // "income" or "expense", independent of the category's type
  int64_t Amount = 0;      // whole fen; > 0 when written through the use cases
  int64_t CategoryID = 0;  // the category it is booked under
  std::string Note;        // may be empty; a NULL in storage reads as empty
  Time HappenedAt;         // as the client gave it, offset included
  Time CreatedAt;
  Time UpdatedAt;
};

}  // namespace mavrel::domain::entity
