#pragma once

#include "application/account_app.hpp"
#include "application/net_worth_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The account routes and net worth. Their answers are read afresh each
// time: the kept answers go by counts that transfers and adjustments do
// not move. The collaborators must outlive this object.
class AccountEndpoints {
 public:
  AccountEndpoints(const application::AccountApp& accounts,
                   const application::NetWorthApp& net_worth, const domain::Clock& clock)
      : accounts_(accounts), net_worth_(net_worth), clock_(clock) {}

  AccountEndpoints(const AccountEndpoints&) = delete;
  AccountEndpoints& operator=(const AccountEndpoints&) = delete;

  // Installs GET and POST /api/accounts, GET, PUT and DELETE
  // /api/accounts/{id}, GET /api/accounts/{id}/balance?at=YYYY-MM-DD,
  // POST /api/accounts/{id}/reconcile, GET /api/accounts/{id}/adjustments
  // and GET /api/statistics/net_worth. This object must outlive the
  // multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // The balance at the end of the day `at` (default today) in the clock's zone.
  void Balance(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Body {"balance", "happened_at"}; answer {"adjustment": fen}, 201 when
  // one was written, 200 for 0.
  void Reconcile(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Adjustments(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // start and end as YYYY-MM-DD dates.
  void NetWorth(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::AccountApp& accounts_;
  const application::NetWorthApp& net_worth_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
