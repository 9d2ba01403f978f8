#pragma once

#include "base/error.hpp"

namespace mavrel::interfaces::api {

// The status for an error of a create, update, merge or batch use case: 404
// for a missing record, 409 for a category still in use or a name clash, 400
// for a refused input, else 500.
int StatusForSaveError(const base::Error& err);
// The category delete's own mapping: 404 missing, 409 in use, else 500.
int StatusForCategoryDeleteError(const base::Error& err);
// The entry delete's own mapping: 404 missing, else 500.
int StatusForTransactionDeleteError(const base::Error& err);
// The monthly figures' own mapping: 400 for a range beyond 1,200 months or
// a start later than the end, else 500.
int StatusForMonthlyError(const base::Error& err);

// The budgets' mapping: 404 for an unknown category or setting, 400 for a
// refused input, else 500.
int StatusForBudgetError(const base::Error& err);
// The recurring rules' mapping: 404 for a missing rule or pending date, 409
// for a date already decided, 400 for a refused input (the entries' own
// refusals included), else 500.
int StatusForRecurringError(const base::Error& err);

// The import's mapping: 400 for a file or choice it cannot use, else 500.
int StatusForImportError(const base::Error& err);

}  // namespace mavrel::interfaces::api
