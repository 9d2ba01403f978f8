#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/entry_type.hpp"

namespace mavrel::domain::entity {

// What of an imported row a rule looks at.
enum class RuleField { kCounterparty, kItem, kPayment, kBillCategory, kNote };
// How a rule compares its text with the row's (after trimming, ignoring
// ASCII case). Never a regular expression.
enum class RuleOp { kContains, kEquals, kStartsWith };

// A rule for imported rows: tried by position, the first match wins. A row
// matches when its field compares true with `text` and every condition
// given (type, amount range in fen, layout name) holds. It books the row
// under `category_id`, or on `account_id`, or leaves it out (`ignore`).
struct Rule {
  int64_t id = 0;
  int64_t position = 0;  // 1 for the first
  RuleField field = RuleField::kCounterparty;
  RuleOp op = RuleOp::kContains;
  std::string text;
  std::optional<EntryType> type;
  std::optional<int64_t> min_amount;
  std::optional<int64_t> max_amount;
  std::optional<std::string> layout;
  std::optional<int64_t> category_id;
  std::optional<int64_t> account_id;
  bool ignore = false;
};

inline constexpr std::string_view kRuleFieldNames[] = {"counterparty", "item", "payment",
                                                       "bill_category", "note"};
inline constexpr std::string_view kRuleOpNames[] = {"contains", "equals", "starts_with"};

constexpr std::string_view RuleFieldName(RuleField f) {
  return kRuleFieldNames[static_cast<size_t>(f)];
}
constexpr std::string_view RuleOpName(RuleOp op) { return kRuleOpNames[static_cast<size_t>(op)]; }

constexpr std::optional<RuleField> ParseRuleField(std::string_view name) {
  for (size_t i = 0; i < std::size(kRuleFieldNames); ++i) {
    if (kRuleFieldNames[i] == name) return static_cast<RuleField>(i);
  }
  return std::nullopt;
}

constexpr std::optional<RuleOp> ParseRuleOp(std::string_view name) {
  for (size_t i = 0; i < std::size(kRuleOpNames); ++i) {
    if (kRuleOpNames[i] == name) return static_cast<RuleOp>(i);
  }
  return std::nullopt;
}

}  // namespace mavrel::domain::entity
