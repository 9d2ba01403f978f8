#pragma once

#include "application/transfer_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The transfer routes over the transfer use cases; dates read in the
// clock's zone. The collaborators must outlive this object.
class TransferEndpoints {
 public:
  TransferEndpoints(const application::TransferApp& transfers, const domain::Clock& clock)
      : transfers_(transfers), clock_(clock) {}

  TransferEndpoints(const TransferEndpoints&) = delete;
  TransferEndpoints& operator=(const TransferEndpoints&) = delete;

  // Installs GET and POST /api/transfers and GET, PUT and DELETE
  // /api/transfers/{id}. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  // Query account_id, start, end (YYYY-MM-DD), page, size; answer {items, total}.
  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::TransferApp& transfers_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
