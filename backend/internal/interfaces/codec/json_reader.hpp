#pragma once

#include <string_view>

#include "application/dto/budget_input.hpp"
#include "application/dto/category_input.hpp"
#include "application/dto/category_merge.hpp"
#include "application/dto/recurring_input.hpp"
#include "application/dto/transaction_input.hpp"
#include "base/error.hpp"

namespace mavrel::interfaces::codec {

// Reads the first JSON value of `body` into the record and ignores whatever
// follows it. The value must be an object (null leaves the record as it is).
// Member names select fields by JSON key, letters compared without case; an
// unknown name fails; a repeated member sets its field again; null leaves a
// field unchanged (an optional one becomes absent). Texts take strings,
// integers take integral numbers within int64, the time takes an RFC 3339
// string. Invalid UTF-8 in strings reads as U+FFFD. A body nested deeper
// than 64 levels fails at once ("… exceeded max depth").
//
// The error's text is the reader's message: "EOF" for a body without a
// value, "unexpected EOF" for one that ends inside it, else a description
// such as `json: unknown field "colour"`.
base::Error DecodeJson(std::string_view body, application::dto::CategoryInput& in);
base::Error DecodeJson(std::string_view body, application::dto::TransactionInput& in);
base::Error DecodeJson(std::string_view body, application::dto::CategoryMerge& in);
base::Error DecodeJson(std::string_view body, application::dto::BudgetInput& in);
// A recurring rule's body: dates and the time of day as texts (null leaves
// them as they are).
base::Error DecodeJson(std::string_view body, application::dto::RecurringInput& in);
base::Error DecodeJson(std::string_view body, application::dto::ConfirmInput& in);

}  // namespace mavrel::interfaces::codec
