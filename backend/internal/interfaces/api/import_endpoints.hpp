#pragma once

#include "application/import_accounts_app.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/httpserver/server.hpp"

namespace mavrel::interfaces::api {

// Import of a CSV file (the body): POST /api/import/preview, what it would
// do, and POST /api/import, doing it.
class ImportEndpoints : public Routes {
 public:
  explicit ImportEndpoints(const application::ImportAccountsApp& imports);

  // Lets the import routes take whole files as their bodies: up to 64 MiB,
  // answered 413 with a JSON error beyond, where every other route keeps the
  // server's own limit.
  static void AllowFileBodies(httpserver::HttpServer& server);
};

}  // namespace mavrel::interfaces::api
