#pragma once

#include "application/transaction_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The entry routes over the entry use cases; the listing is answered
// through the kept reads, its dates read in the clock's zone. The
// collaborators must outlive this object.
class TransactionEndpoints {
 public:
  TransactionEndpoints(const application::TransactionApp& transactions, const KeptReads& kept,
                       const domain::Clock& clock)
      : transactions_(transactions), kept_(kept), clock_(clock) {}

  TransactionEndpoints(const TransactionEndpoints&) = delete;
  TransactionEndpoints& operator=(const TransactionEndpoints&) = delete;

  // Installs GET and POST /api/transactions, POST /api/transactions/batch
  // and GET, PUT and DELETE /api/transactions/{id}. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void List(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Get(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Create(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Update(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Delete(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Body {"ids": [...]} or {"filter": {...}} with "action" (and
  // "category_id"), answer {"changed": n}; a filter is read as the
  // listing's query is.
  void Batch(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::TransactionApp& transactions_;
  const KeptReads& kept_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
