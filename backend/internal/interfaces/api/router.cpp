/*
 * Builds the chain that each request passes: security headers outermost, then the peer check, the
 * health guard and the read snapshot, with the multiplexer innermost. A layer that answers by
 * itself keeps the inner ones from running.
 */
#include "interfaces/api/router.hpp"

#include "interfaces/api/peer_check.hpp"
#include "interfaces/api/security_headers.hpp"
#include "interfaces/api/snapshot_reads.hpp"

namespace mavrel::interfaces::api {

Router::Router(const RouteInstaller& install_api,
               const std::vector<httpserver::EmbeddedFile>& files,
               const domain::StoreHealth& health, const domain::repository::ReadSnapshot& snapshot)
    : health_(health), files_(files) {
  install_api(mux_);
  health_.Register(mux_);
  // Captures this, so the router must stay where it was built.
  mux_.Handle("/", [this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
    files_.ServeHttp(w, r);
  });
  handler_ = WithSecurityHeaders(WithLocalPeerCheck(health_.Wrap(WithOneSnapshotPerRead(
      snapshot, [this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
        mux_.ServeHttp(w, r);
      }))));
}

}  // namespace mavrel::interfaces::api
