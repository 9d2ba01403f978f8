#pragma once

#include "application/recurring_app.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The recurring rules' routes over their use case: GET and POST
// /api/recurring, PUT and DELETE /api/recurring/{id}, GET
// /api/recurring/pending and /upcoming, and POST
// /api/recurring/pending/{id}/{date}/confirm and /skip. None of their
// answers is kept: they are read afresh each time.
class RecurringEndpoints : public Routes {
 public:
  explicit RecurringEndpoints(const application::RecurringApp& recurring);
};

}  // namespace mavrel::interfaces::api
