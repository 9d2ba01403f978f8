/*
 * Turns budget requests into use case calls and their results into JSON answers. The constructor
 * binds each route to a free function and a small struct that carries the budget app. A handler
 * first reads its input, stopping with a 400 if that cannot be read, then calls the app and lets
 * StatusForBudgetError choose the status of a failure. The handlers keep no state between
 * requests.
 */
#include "interfaces/api/budget_endpoints.hpp"

#include <string>

#include "application/errors.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadSettingId = "非法预算设置ID";

struct BudgetUses {
  // Held by reference, so the app has to outlive the routes.
  const application::BudgetApp& budgets;
};

// ?month=YYYY-MM (this month when absent or empty): the month's budgets.
void Budgets(const BudgetUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const codec::Query query(r.raw_query);
  const std::string text = query.Get("month");
  std::optional<domain::entity::Month> month;
  // A value with a broken escape, as in ?month=%zz, must not pass for an absent one, so it goes on
  // to Parse and ends in a 400.
  if (!text.empty() || query.Malformed("month")) {
    month = domain::entity::Month::Parse(text);
    if (!month) return WriteErrorBody(w, 400, application::ErrBudgetMonthInvalid().Text());
  }
  Answer(w, 200, u.budgets.Budgets(r.context, month), StatusForBudgetError);
}

// Body {category_id, amount, from_month, rollover}; answers 200 with the
// stored setting.
void Set(const BudgetUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  application::dto::BudgetInput in;
  // On false the refusal has already been written; a second answer here would follow it.
  if (!ReadBody(w, r, in, codec::DecodeJson)) return;
  Answer(w, 200, u.budgets.Set(r.context, in), StatusForBudgetError);
}

void Settings(const BudgetUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  auto list = u.budgets.Settings(r.context);
  // The request carries no input that could be at fault, so a failure is answered 500 without the
  // status map.
  if (!list) return WriteErrorBody(w, 500, list.error().Text());
  WriteJson(w, 200, *list);
}

// 204 when removed.
void Remove(const BudgetUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadSettingId);
  if (!id) return;
  AnswerDone(w, u.budgets.Remove(r.context, *id), StatusForBudgetError);
}

}  // namespace

BudgetEndpoints::BudgetEndpoints(const application::BudgetApp& budgets) {
  const BudgetUses uses{budgets};
  Add("GET /api/budgets", uses, Budgets);
  Add("PUT /api/budgets", uses, Set);
  Add("GET /api/budgets/settings", uses, Settings);
  Add("DELETE /api/budgets/settings/{id}", uses, Remove);
}

}  // namespace mavrel::interfaces::api
