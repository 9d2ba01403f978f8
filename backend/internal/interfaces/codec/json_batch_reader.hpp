#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace mavrel::interfaces::codec {

// The body of a batch change of entries, as sent.
struct BatchBody {
  std::optional<std::vector<int64_t>> ids;  // "ids": integers
  // "filter": the listing's query parameters (type, category_id,
  // account_id, start, end, q, min_amount, max_amount), each a string, in
  // the order sent.
  std::optional<std::vector<std::pair<std::string, std::string>>> filter;
  std::string action;                  // "action"
  std::optional<int64_t> category_id;  // "category_id"
};

// Reads the first JSON value of `body` into `out`, as DecodeJson reads the
// other bodies: an object (null leaves `out` as it is) whose member names
// are compared without ASCII case; an unknown name, in the body or in its
// filter, fails; null leaves a member absent. Faults read like the other
// reader's ("EOF", "unexpected EOF", "json: unknown field …", "json: cannot
// unmarshal …").
base::Error DecodeJson(std::string_view body, BatchBody& out);

}  // namespace mavrel::interfaces::codec
