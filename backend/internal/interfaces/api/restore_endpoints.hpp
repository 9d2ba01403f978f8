#pragma once

#include "application/restore_app.hpp"
#include "domain/store_health.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/restore_gate.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/httpserver/server.hpp"

namespace mavrel::interfaces::api {

// The restore of the ledger from a backup file sent as the request body:
// POST /api/restore/preview, what it holds, then POST /api/restore, the
// replacement.
class RestoreEndpoints : public Routes {
 public:
  RestoreEndpoints(const application::RestoreApp& restores, const KeptReads& kept,
                   const RestoreGate& gate, domain::StoreHealth& health);

  // Lets both routes take a whole backup file as their body.
  static void AllowFileBodies(httpserver::HttpServer& server);
};

}  // namespace mavrel::interfaces::api
