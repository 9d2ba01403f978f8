#pragma once

#include "application/account_app.hpp"
#include "application/net_worth_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The account routes and net worth: GET and POST /api/accounts, GET, PUT
// and DELETE /api/accounts/{id}, GET /api/accounts/{id}/balance?at=YYYY-MM-DD,
// POST /api/accounts/{id}/reconcile, GET /api/accounts/{id}/adjustments and
// GET /api/statistics/net_worth. Their answers are read afresh each time:
// the kept answers go by counts that transfers and adjustments do not move.
class AccountEndpoints : public Routes {
 public:
  AccountEndpoints(const application::AccountApp& accounts,
                   const application::NetWorthApp& net_worth, const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
