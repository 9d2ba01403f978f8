#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// Where a person's money sits. Each kind is one row of kAccountKinds.
enum class AccountKind { kCash, kBank, kCredit, kEwallet, kOther };

inline constexpr std::array<std::pair<AccountKind, std::string_view>, 5> kAccountKinds = {{
    {AccountKind::kCash, "cash"},
    {AccountKind::kBank, "bank"},
    {AccountKind::kCredit, "credit"},
    {AccountKind::kEwallet, "ewallet"},
    {AccountKind::kOther, "other"},
}};

// The stored and JSON name of a kind; nullopt for any other text.
constexpr std::optional<AccountKind> ParseAccountKind(std::string_view text) {
  for (const auto& [kind, name] : kAccountKinds) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

constexpr std::string_view AccountKindName(AccountKind kind) {
  for (const auto& [k, name] : kAccountKinds) {
    if (k == kind) return name;
  }
  return "other";
}

// A cash box, a bank card, a credit card, an e-wallet balance.
struct Account {
  int64_t id = 0;  // row id; 0 until the repository's Create sets it
  std::string name;
  AccountKind kind = AccountKind::kCash;
  int64_t opening_balance = 0;  // fen, may be negative
  // Set on credit accounts only.
  std::optional<int64_t> credit_limit;
  std::optional<int64_t> statement_day;  // 1-28
  std::optional<int64_t> due_day;        // 1-28
  int64_t sort_order = 0;
  bool archived = false;  // hidden from the pickers, still counted
  Time created_at;
  Time updated_at;
};

}  // namespace mavrel::domain::entity
