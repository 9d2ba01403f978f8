#pragma once

#include <optional>
#include <string_view>

namespace mavrel::domain::entity {

// Whether an entry (or a category) is money coming in or going out.
enum class EntryType { kIncome, kExpense };

// Reads the stored and JSON form: exactly "income" or "expense", byte for
// byte; nullopt for anything else.
constexpr std::optional<EntryType> ParseEntryType(std::string_view text) {
  if (text == "income") return EntryType::kIncome;
  if (text == "expense") return EntryType::kExpense;
  return std::nullopt;
}

// "income" or "expense".
constexpr std::string_view EntryTypeName(EntryType type) {
  return type == EntryType::kIncome ? "income" : "expense";
}

}  // namespace mavrel::domain::entity
