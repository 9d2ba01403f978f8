/*
 * Builds the path a request takes: a peer check wraps the multiplexer, which passes the request to
 * an API route or to the embedded files. The API record points at members of the same router, and
 * the stored handlers capture the router's address, so it has to stay where it was built.
 */
#include "interfaces/router.hpp"

#include "interfaces/handler/peer_check.hpp"
#include "interfaces/web_bundle.hpp"

namespace mavrel::interfaces {

Router::Router(const application::CategoryApp& cat_app, const application::TransactionApp& txn_app,
               const infrastructure::repository::CategoryRepo& cat_repo,
               const infrastructure::repository::TransactionRepo& txn_repo)
    : stats_(txn_repo, cat_repo), files_(WebBundle()) {
  // These pointers are borrowed, and they are filled in before Register is given the multiplexer.
  api_.CatApp = &cat_app;
  api_.TxnApp = &txn_app;
  api_.Stats = &stats_;
  api_.CatRepo = &cat_repo;
  api_.CSV = &exporter_;
  api_.Register(mux_);
  mux_.Handle("/", [this](httpserver::ResponseWriter& w, const httpserver::Request& r) {
    files_.ServeHTTP(w, r);
  });
  handler_ =
      handler::WithLocalPeerCheck([this](httpserver::ResponseWriter& w,
                                         const httpserver::Request& r) { mux_.ServeHTTP(w, r); });
}

std::unique_ptr<Router> NewRouter(const application::CategoryApp& cat_app,
                                  const application::TransactionApp& txn_app,
                                  const infrastructure::repository::CategoryRepo& cat_repo,
                                  const infrastructure::repository::TransactionRepo& txn_repo) {
  return std::make_unique<Router>(cat_app, txn_app, cat_repo, txn_repo);
}

}  // namespace mavrel::interfaces
