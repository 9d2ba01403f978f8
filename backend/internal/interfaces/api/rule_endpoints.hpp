#pragma once

#include "application/rule_app.hpp"
#include "application/rule_apply_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The import rules' routes. The collaborators must outlive this object.
class RuleEndpoints {
 public:
  RuleEndpoints(const application::RuleApp& rules, const application::RuleApplyApp& apply,
                const domain::Clock& clock)
      : rules_(rules), apply_(apply), clock_(clock) {}

  RuleEndpoints(const RuleEndpoints&) = delete;
  RuleEndpoints& operator=(const RuleEndpoints&) = delete;

  // Installs GET and POST /api/rules, PUT and DELETE /api/rules/{id} and
  // POST /api/rules/{id}/apply. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  // The rules in their order, as an array.
  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // ?start&end (dates, as the listing reads them) and confirm=1 to write;
  // answers {rule_id, count, written, entries: [{id, type, amount, note,
  // happened_at, category_id, new_category_id}]}.
  void Apply(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::RuleApp& rules_;
  const application::RuleApplyApp& apply_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
