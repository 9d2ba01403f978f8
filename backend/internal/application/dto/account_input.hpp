#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "domain/entity/time.hpp"

namespace mavrel::application::dto {

// A number that may be set, cleared (JSON null) or left out.
struct NullableField {
  bool given = false;            // the key was in the body
  std::optional<int64_t> value;  // absent for null
};

// The JSON body that creates or changes an account. A key left out keeps
// the field as it is (on creation: its default).
struct AccountInput {
  std::optional<std::string> name;         // "name"
  std::optional<std::string> kind;         // "kind"
  std::optional<int64_t> opening_balance;  // "opening_balance"
  NullableField credit_limit;              // "credit_limit"
  NullableField statement_day;             // "statement_day"
  NullableField due_day;                   // "due_day"
  std::optional<int64_t> sort_order;       // "sort_order"
  std::optional<bool> archived;            // "archived"
};

// The body of a reconciliation: the balance the account really holds at
// that time (the zero time when left out: now).
struct ReconcileInput {
  int64_t balance = 0;               // "balance"
  domain::entity::Time happened_at;  // "happened_at"
};

// The body that creates or replaces a transfer (the zero time: now).
struct TransferInput {
  int64_t from_account_id = 0;       // "from_account_id"
  int64_t to_account_id = 0;         // "to_account_id"
  int64_t amount = 0;                // "amount"
  int64_t fee = 0;                   // "fee"
  std::string note;                  // "note"
  domain::entity::Time happened_at;  // "happened_at"
};

}  // namespace mavrel::application::dto
