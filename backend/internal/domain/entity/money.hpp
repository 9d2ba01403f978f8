#pragma once

#include <cstdint>

namespace mavrel::domain::entity {

// The largest amount an entry may have, in whole fen: one billion yuan. Far
// beyond any person's books, and small enough that no history of entries
// can overflow a 64-bit sum. The web client holds the same figure
// (web/src/format/amount_cap.js), and a client test keeps the two equal.
inline constexpr int64_t kMaxAmountFen = 100'000'000'000;

}  // namespace mavrel::domain::entity
