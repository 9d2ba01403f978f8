#pragma once

#include "application/budget_app.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The budget routes over the budget use cases: GET and PUT /api/budgets,
// GET /api/budgets/settings and DELETE /api/budgets/settings/{id}. A
// month's budgets change with every entry, so they are never kept: each
// request reads them afresh (from the month totals, in the request's
// snapshot).
class BudgetEndpoints : public Routes {
 public:
  explicit BudgetEndpoints(const application::BudgetApp& budgets);
};

}  // namespace mavrel::interfaces::api
