/*
 * Answers the HTTP requests for accounts and for net worth. The constructor ties the plain record
 * routes to shared handlers and the remaining ones to the functions here, which receive the use
 * cases and the clock in one bundle. Each function checks its input first and stops at the first
 * bad value; then it calls one use case and sends the result, or the error under the status
 * StatusForSaveError picks.
 */
#include "interfaces/api/account_endpoints.hpp"

#include <string>

#include "interfaces/api/params.hpp"
#include "interfaces/api/record_routes.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/status_map.hpp"
#include "interfaces/codec/account_answers.hpp"
#include "interfaces/codec/json_reader.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

// Used by the shared record routes as well, so a bad id reads the same on every account route.
constexpr std::string_view kBadAccountId = "非法账户ID";
constexpr std::string_view kBadAt = "非法 at 日期";

// What the account handlers of their own read.
struct AccountUses {
  // These are references, so the use cases and the clock must live as long as the routes are
  // served.
  const application::AccountApp& accounts;
  const application::NetWorthApp& net_worth;
  const domain::Clock& clock;
};

// The balance at the end of the day `at` (default today) in the clock's zone.
void Balance(const AccountUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadAccountId);
  if (!id) return;
  std::string at = codec::Query(r.raw_query).Get("at");
  // The first 10 characters of the stored form are the date: "2024-06-01T09:00:00+08:00" gives
  // "2024-06-01". The default then takes the same path as a date from the query, and the answer
  // repeats it.
  if (at.empty()) at = domain::entity::FormatStored(u.clock.Now()).substr(0, 10);
  const auto day = ParseDate(at, u.clock);
  if (!day) return WriteErrorBody(w, 400, kBadAt);
  // The day becomes its last moment in the clock's zone, so that what happened at any hour of it
  // counts.
  auto balance = u.accounts.BalanceAt(r.context, *id, domain::EndOfLocalDay(u.clock, *day));
  if (!balance)
    return WriteErrorBody(w, StatusForSaveError(balance.error()), balance.error().Text());
  WriteJson(w, 200, codec::BalanceAtBody{*id, at, *balance});
}

// Body {"balance", "happened_at"}; answer {"adjustment": fen}, 201 when one
// was written, 200 for 0.
void Reconcile(const AccountUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadAccountId);
  application::dto::ReconcileInput in;
  // The id is tested first, so a bad one leaves the body unread and only one error is answered.
  if (!id || !ReadBody(w, r, in, codec::DecodeJson)) return;
  auto adjustment = u.accounts.Reconcile(r.context, *id, in);
  if (!adjustment)
    return WriteErrorBody(w, StatusForSaveError(adjustment.error()), adjustment.error().Text());
  // Only 0 means nothing was written; a negative adjustment such as -250 gives 201 too.
  WriteJson(w, *adjustment == 0 ? 200 : 201, codec::CountBody{"adjustment", *adjustment});
}

void Adjustments(const AccountUses& u, httpserver::ResponseWriter& w,
                 const httpserver::Request& r) {
  const auto id = ReadPathId(w, r, kBadAccountId);
  if (!id) return;
  Answer(w, 200, u.accounts.Adjustments(r.context, *id), StatusForSaveError);
}

// start and end as YYYY-MM-DD dates.
void NetWorth(const AccountUses& u, httpserver::ResponseWriter& w, const httpserver::Request& r) {
  const codec::Query q(r.raw_query);
  std::optional<domain::entity::Time> start;
  std::optional<domain::entity::Time> end;
  // A missing or empty date leaves the bound unset, while one that does not parse is a 400. If
  // both are bad, only the start is reported.
  if (const std::string text = q.Get("start"); !text.empty()) {
    start = ParseDate(text, u.clock);
    if (!start) return WriteErrorBody(w, 400, kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    end = ParseDate(text, u.clock);
    if (!end) return WriteErrorBody(w, 400, kBadEnd);
  }
  // Unlike in Balance, the end goes on as ParseDate gives it, without EndOfLocalDay.
  Answer(w, 200, u.net_worth.Series(r.context, start, end), StatusForSaveError);
}

}  // namespace

AccountEndpoints::AccountEndpoints(const application::AccountApp& accounts,
                                   const application::NetWorthApp& net_worth,
                                   const domain::Clock& clock) {
  // One bundle serves the four routes below that are not plain record operations.
  const AccountUses uses{accounts, net_worth, clock};
  const RecordRoutes<application::AccountApp, application::dto::AccountInput> records{
      .app = accounts, .bad_id = kBadAccountId, .status_for = StatusForSaveError};
  Add("GET /api/accounts", records.List());
  Add("POST /api/accounts", records.Create());
  Add("GET /api/accounts/{id}", records.Get());
  Add("PUT /api/accounts/{id}", records.Update());
  Add("DELETE /api/accounts/{id}", records.Delete());
  Add("GET /api/accounts/{id}/balance", uses, Balance);
  Add("POST /api/accounts/{id}/reconcile", uses, Reconcile);
  Add("GET /api/accounts/{id}/adjustments", uses, Adjustments);
  Add("GET /api/statistics/net_worth", uses, NetWorth);
}

}  // namespace mavrel::interfaces::api
