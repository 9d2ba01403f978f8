#pragma once

#include "application/import_accounts_app.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/server.hpp"

namespace mavrel::interfaces::api {

// Import of a CSV file (the body): what it would do, and doing it. The use
// case must outlive this object.
class ImportEndpoints {
 public:
  explicit ImportEndpoints(const application::ImportAccountsApp& imports) : imports_(imports) {}

  ImportEndpoints(const ImportEndpoints&) = delete;
  ImportEndpoints& operator=(const ImportEndpoints&) = delete;

  // Installs POST /api/import/preview and POST /api/import. This object must
  // outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;
  // Lets the import routes take whole files as their bodies: up to 64 MiB,
  // answered 413 with a JSON error beyond, where every other route keeps the
  // server's own limit.
  static void AllowFileBodies(httpserver::HttpServer& server);

  void Preview(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Import(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::ImportAccountsApp& imports_;
};

}  // namespace mavrel::interfaces::api
