#pragma once

#include <memory>

#include "application/category_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/csv/exporter.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"
#include "interfaces/handler/server.hpp"
#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/static_files.hpp"

namespace mavrel::interfaces {

// The HTTP handler of the whole program together with the objects its routes
// use: the API routes, and the web client's files under "/" for everything
// they do not take. Built once at start; read-only while serving. The use
// cases and repositories it is built from must outlive it.
class Router {
 public:
  Router(const application::CategoryApp& cat_app, const application::TransactionApp& txn_app,
         const infrastructure::repository::CategoryRepo& cat_repo,
         const infrastructure::repository::TransactionRepo& txn_repo);

  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Answers one request: the peer check, then the multiplexer.
  void ServeHTTP(httpserver::ResponseWriter& writer, const httpserver::Request& request) const {
    handler_(writer, request);
  }

 private:
  domain::service::StatisticsService stats_;
  infrastructure::csv::Exporter exporter_;
  handler::Server api_;
  httpserver::FileServer files_;
  httpserver::ServeMux mux_;
  httpserver::Handler handler_;
};

// Builds the router: the statistics service and the API record over the
// given objects, the API routes, then the embedded web client at "/".
std::unique_ptr<Router> NewRouter(const application::CategoryApp& cat_app,
                                  const application::TransactionApp& txn_app,
                                  const infrastructure::repository::CategoryRepo& cat_repo,
                                  const infrastructure::repository::TransactionRepo& txn_repo);

}  // namespace mavrel::interfaces
