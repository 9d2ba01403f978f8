#include "interfaces/api/account_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/account_answers.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadAccountId = "非法账户ID";
constexpr std::string_view kBadAt = "非法 at 日期";

// A failed use case: its status from the one map.
void WriteFailure(httpserver::ResponseWriter& w, const base::Error& err) {
  WriteErrorBody(w, StatusForSaveError(err), err.Text());
}

}  // namespace

void AccountEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/accounts", *this, &AccountEndpoints::List);
  Route(mux, "POST /api/accounts", *this, &AccountEndpoints::Create);
  Route(mux, "GET /api/accounts/{id}", *this, &AccountEndpoints::Get);
  Route(mux, "PUT /api/accounts/{id}", *this, &AccountEndpoints::Update);
  Route(mux, "DELETE /api/accounts/{id}", *this, &AccountEndpoints::Delete);
  Route(mux, "GET /api/accounts/{id}/balance", *this, &AccountEndpoints::Balance);
  Route(mux, "POST /api/accounts/{id}/reconcile", *this, &AccountEndpoints::Reconcile);
  Route(mux, "GET /api/accounts/{id}/adjustments", *this, &AccountEndpoints::Adjustments);
  Route(mux, "GET /api/statistics/net_worth", *this, &AccountEndpoints::NetWorth);
}

void AccountEndpoints::List(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  auto list = accounts_.List(r.context);
  if (!list) return WriteFailure(w, list.error());
  WriteJson(w, 200, *list);
}

void AccountEndpoints::Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  auto view = accounts_.Get(r.context, *id);
  if (!view) return WriteFailure(w, view.error());
  WriteJson(w, 200, *view);
}

void AccountEndpoints::Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  application::dto::AccountInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto created = accounts_.Create(r.context, in);
  if (!created) return WriteFailure(w, created.error());
  WriteJson(w, 201, *created);
}

void AccountEndpoints::Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  application::dto::AccountInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto updated = accounts_.Update(r.context, *id, in);
  if (!updated) return WriteFailure(w, updated.error());
  WriteJson(w, 200, *updated);
}

void AccountEndpoints::Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  if (auto err = accounts_.Delete(r.context, *id)) return WriteFailure(w, err);
  w.WriteHeader(204);
}

void AccountEndpoints::Balance(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  std::string at = codec::Query(r.raw_query).Get("at");
  if (at.empty()) at = domain::entity::FormatStored(clock_.Now()).substr(0, 10);
  const auto day = ParseDate(at, clock_);
  if (!day) return WriteErrorBody(w, 400, kBadAt);
  auto balance = accounts_.BalanceAt(r.context, *id, domain::EndOfLocalDay(clock_, *day));
  if (!balance) return WriteFailure(w, balance.error());
  WriteJson(w, 200, codec::BalanceAtBody{*id, at, *balance});
}

void AccountEndpoints::Reconcile(httpserver::ResponseWriter& w,
                                 const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  application::dto::ReconcileInput in;
  if (auto err = codec::DecodeJson(r.body, in))
    return WriteErrorBody(w, 400, std::string(kBadBody) + err.Text());
  auto adjustment = accounts_.Reconcile(r.context, *id, in);
  if (!adjustment) return WriteFailure(w, adjustment.error());
  WriteJson(w, *adjustment == 0 ? 200 : 201, codec::CountBody{"adjustment", *adjustment});
}

void AccountEndpoints::Adjustments(httpserver::ResponseWriter& w,
                                   const httpserver::Request& r) const {
  const auto id = ParsePathId(r);
  if (!id) return WriteErrorBody(w, 400, kBadAccountId);
  auto list = accounts_.Adjustments(r.context, *id);
  if (!list) return WriteFailure(w, list.error());
  WriteJson(w, 200, *list);
}

void AccountEndpoints::NetWorth(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const codec::Query q(r.raw_query);
  std::optional<domain::entity::Time> start;
  std::optional<domain::entity::Time> end;
  if (const std::string text = q.Get("start"); !text.empty()) {
    start = ParseDate(text, clock_);
    if (!start) return WriteErrorBody(w, 400, kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    end = ParseDate(text, clock_);
    if (!end) return WriteErrorBody(w, 400, kBadEnd);
  }
  auto series = net_worth_.Series(r.context, start, end);
  if (!series) return WriteFailure(w, series.error());
  WriteJson(w, 200, *series);
}

}  // namespace mavrel::interfaces::api
