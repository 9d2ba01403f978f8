#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mavrel::application::dto {

// The JSON body of a request that creates or changes an import rule. The
// outer optional tells whether the key was given: a key left out keeps the
// stored value on a change (the default on a create), and null clears an
// optional field.
struct RuleInput {
  std::optional<int64_t> position;
  std::optional<std::string> field;
  std::optional<std::string> op;
  std::optional<std::string> text;
  std::optional<std::optional<std::string>> type;
  std::optional<std::optional<int64_t>> min_amount;
  std::optional<std::optional<int64_t>> max_amount;
  std::optional<std::optional<std::string>> layout;
  std::optional<std::optional<int64_t>> category_id;
  std::optional<std::optional<int64_t>> account_id;
  std::optional<bool> ignore;
};

}  // namespace mavrel::application::dto
