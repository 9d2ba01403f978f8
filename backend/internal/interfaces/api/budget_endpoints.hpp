#pragma once

#include "application/budget_app.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The budget routes over the budget use cases. A month's budgets change with
// every entry, so they are never kept: each request reads them afresh (from
// the month totals, in the request's snapshot). The use cases must outlive
// this object.
class BudgetEndpoints {
 public:
  explicit BudgetEndpoints(const application::BudgetApp& budgets) : budgets_(budgets) {}

  BudgetEndpoints(const BudgetEndpoints&) = delete;
  BudgetEndpoints& operator=(const BudgetEndpoints&) = delete;

  // Installs GET and PUT /api/budgets, GET /api/budgets/settings and
  // DELETE /api/budgets/settings/{id}. This object must outlive the
  // multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  // ?month=YYYY-MM (this month when absent or empty): the month's budgets.
  void Budgets(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Body {category_id, amount, from_month, rollover}; answers 200 with the
  // stored setting.
  void Set(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Settings(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // 204 when removed.
  void Remove(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::BudgetApp& budgets_;
};

}  // namespace mavrel::interfaces::api
