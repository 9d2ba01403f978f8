#include "interfaces/api/budget_endpoints.hpp"

#include <string>

#include "application/errors.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadSettingId = "非法预算设置ID";

}  // namespace

void BudgetEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/budgets", *this, &BudgetEndpoints::Budgets);
  Route(mux, "PUT /api/budgets", *this, &BudgetEndpoints::Set);
  Route(mux, "GET /api/budgets/settings", *this, &BudgetEndpoints::Settings);
  Route(mux, "DELETE /api/budgets/settings/{id}", *this, &BudgetEndpoints::Remove);
}

void BudgetEndpoints::Budgets(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const codec::Query query(r.raw_query);
  const std::string text = query.Get("month");
  std::optional<domain::entity::Month> month;
  if (!text.empty() || query.Malformed("month")) {
    month = domain::entity::Month::Parse(text);
    if (!month) return WriteErrorBody(w, 400, application::ErrBudgetMonthInvalid().Text());
  }
  auto lines = budgets_.Budgets(r.context, month);
  if (!lines) return WriteErrorBody(w, StatusForBudgetError(lines.error()), lines.error().Text());
  WriteJson(w, 200, *lines);
}

void BudgetEndpoints::Set(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  application::dto::BudgetInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto stored = budgets_.Set(r.context, in);
  if (!stored)
    return WriteErrorBody(w, StatusForBudgetError(stored.error()), stored.error().Text());
  WriteJson(w, 200, *stored);
}

void BudgetEndpoints::Settings(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto list = budgets_.Settings(r.context);
  if (!list) return WriteErrorBody(w, 500, list.error().Text());
  WriteJson(w, 200, *list);
}

void BudgetEndpoints::Remove(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadSettingId);
  if (auto err = budgets_.Remove(r.context, *id))
    return WriteErrorBody(w, StatusForBudgetError(err), err.Text());
  w.WriteHeader(204);
}

}  // namespace mavrel::interfaces::api
