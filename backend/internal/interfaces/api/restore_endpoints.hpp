#pragma once

#include "application/restore_app.hpp"
#include "domain/store_health.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/restore_gate.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/server.hpp"

namespace mavrel::interfaces::api {

// The restore of the ledger from a backup file sent as the request body:
// what it holds, then the replacement. The use case, the kept reads and the
// gate must outlive this object.
class RestoreEndpoints {
 public:
  RestoreEndpoints(const application::RestoreApp& restores, const KeptReads& kept,
                   const RestoreGate& gate, domain::StoreHealth& health)
      : restores_(restores), kept_(kept), gate_(gate), health_(health) {}

  RestoreEndpoints(const RestoreEndpoints&) = delete;
  RestoreEndpoints& operator=(const RestoreEndpoints&) = delete;

  // Installs POST /api/restore/preview and POST /api/restore. This object
  // must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;
  // Lets both routes take a whole backup file as their body.
  static void AllowFileBodies(httpserver::HttpServer& server);

  // {"entries","categories","newest","version"} of the file.
  void Preview(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // Replaces the ledger with the file, alone behind the gate; then every
  // kept answer is dropped, whatever the restored change counts say, and a
  // file found damaged at start counts as sound again.
  void Restore(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::RestoreApp& restores_;
  const KeptReads& kept_;
  const RestoreGate& gate_;
  domain::StoreHealth& health_;
};

}  // namespace mavrel::interfaces::api
