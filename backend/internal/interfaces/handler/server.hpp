#pragma once

#include "application/category_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/csv/exporter.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::handler {

// The record whose methods are the API's endpoints. Filled once at start by
// NewRouter; everything it refers to outlives it and is shared by all requests.
struct Server {
  const application::CategoryApp* CatApp = nullptr;
  const application::TransactionApp* TxnApp = nullptr;
  const domain::service::StatisticsService* Stats = nullptr;
  const infrastructure::repository::CategoryRepo* CatRepo = nullptr;
  const infrastructure::csv::Exporter* CSV = nullptr;

  // Installs the API routes on `mux`, in the route table's order.
  void Register(httpserver::ServeMux& mux) const;
};

}  // namespace mavrel::interfaces::handler
