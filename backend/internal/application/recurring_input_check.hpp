#pragma once

#include "application/dto/recurring_input.hpp"
#include "base/error.hpp"
#include "domain/entity/recurring_rule.hpp"

namespace mavrel::application {

// The rule a request describes, judged on the request alone (category and
// account are checked against storage by the caller): the entry errors for
// type and amount, the recurring errors for the rest. Dates lie within
// 1900–2100. Leaves id and times unset.
base::Result<domain::entity::RecurringRule> RuleFromInput(const dto::RecurringInput& in);

}  // namespace mavrel::application
