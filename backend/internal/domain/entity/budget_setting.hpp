#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/entity/month.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// What a month's remaining budget does to the next month's.
enum class Rollover {
  kNone,     // nothing is carried
  kSurplus,  // what was left is added to the next month; an overspend is not taken
  kBoth,     // what was left is added, an overspend taken, from the next month
};

// Reads the stored and JSON form: exactly "none", "surplus" or "both";
// nullopt for anything else.
constexpr std::optional<Rollover> ParseRollover(std::string_view text) {
  if (text == "none") return Rollover::kNone;
  if (text == "surplus") return Rollover::kSurplus;
  if (text == "both") return Rollover::kBoth;
  return std::nullopt;
}

// "none", "surplus" or "both".
constexpr std::string_view RolloverName(Rollover rollover) {
  switch (rollover) {
    case Rollover::kSurplus:
      return "surplus";
    case Rollover::kBoth:
      return "both";
    case Rollover::kNone:
      break;
  }
  return "none";
}

// A monthly budget as set: it holds from `from_month` on, until a setting of
// the same budget from a later month. One budget has at most one setting per
// month.
struct BudgetSetting {
  int64_t id = 0;                      // row id; 0 until stored
  std::optional<int64_t> category_id;  // an expense category; absent: all spending
  int64_t amount = 0;                  // fen per month, 0..kMaxAmountFen; 0 ends the budget
  Month from_month = Month::FromIndex(0);
  Rollover rollover = Rollover::kNone;
  Time created_at;
  Time updated_at;
};

}  // namespace mavrel::domain::entity
