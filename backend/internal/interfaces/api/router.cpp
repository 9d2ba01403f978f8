#include "interfaces/api/router.hpp"

#include "interfaces/api/peer_check.hpp"

namespace mavrel::interfaces::api {

Router::Router(const ApiEndpoints& endpoints, const std::vector<httpserver::EmbeddedFile>& files)
    : files_(files) {
  endpoints.Register(mux_);
  mux_.Handle("/", [this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
    files_.ServeHttp(w, r);
  });
  handler_ = WithLocalPeerCheck([this](httpserver::ResponseWriter& w,
                                       const httpserver::Request& r) { mux_.ServeHttp(w, r); });
}

}  // namespace mavrel::interfaces::api
