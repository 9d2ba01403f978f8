#pragma once

#include "application/recurring_app.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The recurring rules' routes over their use case, which must outlive this
// object. None of their answers is kept: they are read afresh each time.
class RecurringEndpoints {
 public:
  explicit RecurringEndpoints(const application::RecurringApp& recurring) : recurring_(recurring) {}

  RecurringEndpoints(const RecurringEndpoints&) = delete;
  RecurringEndpoints& operator=(const RecurringEndpoints&) = delete;

  // Installs GET and POST /api/recurring, PUT and DELETE
  // /api/recurring/{id}, GET /api/recurring/pending and /upcoming, and POST
  // /api/recurring/pending/{id}/{date}/confirm and /skip. This object must
  // outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // 201 with the rule and "written", the entries its catch-up wrote.
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // 200 with the rule and "written".
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Pending(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // ?days=N, 1..400, 30 when left out.
  void Upcoming(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Optional body {"amount": fen}; 201 with the entry written.
  void Confirm(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // 204.
  void Skip(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::RecurringApp& recurring_;
};

}  // namespace mavrel::interfaces::api
