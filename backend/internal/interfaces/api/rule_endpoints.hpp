#pragma once

#include "application/rule_app.hpp"
#include "application/rule_apply_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The import rules' routes: GET and POST /api/rules, PUT and DELETE
// /api/rules/{id} and POST /api/rules/{id}/apply.
class RuleEndpoints : public Routes {
 public:
  RuleEndpoints(const application::RuleApp& rules, const application::RuleApplyApp& apply,
                const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
