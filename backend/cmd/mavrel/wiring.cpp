/*
 * Builds the repositories, use cases, statistics, endpoints and router over one open database and
 * hands out a single function that answers HTTP requests. The constructor creates the whole graph
 * at once, and Handler passes requests to the router at its end. The database given in must stay
 * open as long as the graph is used.
 */
#include "wiring.hpp"

#include "application/category_app.hpp"
#include "application/export_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"
#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/api/router.hpp"
#include "interfaces/web_bundle.hpp"

namespace mavrel::cmd {

// Members are built in declaration order, each from the ones above it.
struct ObjectGraph {
  explicit ObjectGraph(infrastructure::db::Database& db)
      : category_repo(db),
        transaction_repo(db),
        categories(category_repo, transaction_repo, clock),
        transactions(transaction_repo, category_repo, clock),
        statistics(transaction_repo, category_repo),
        csv_export(transaction_repo, category_repo),
        endpoints(categories, transactions, statistics, csv_export, clock),
        router(endpoints, interfaces::WebBundle()) {}

  // Declared first because categories, transactions and endpoints are constructed from it; below
  // them it would be passed on before it was built.
  const infrastructure::clock::SystemClock clock;
  const infrastructure::repository::CategoryRepo category_repo;
  const infrastructure::repository::TransactionRepo transaction_repo;
  const application::CategoryApp categories;
  const application::TransactionApp transactions;
  const domain::service::StatisticsService statistics;
  const application::ExportApp csv_export;
  const interfaces::api::ApiEndpoints endpoints;
  const interfaces::api::Router router;
};

Wiring::Wiring(infrastructure::db::Database& db) : graph_(std::make_unique<ObjectGraph>(db)) {}

// Defined here, where ObjectGraph is a complete type, because deleting the graph needs its full
// definition.
Wiring::~Wiring() = default;

interfaces::httpserver::Handler Wiring::Handler() const {
  // The returned function keeps only a reference to the router, so it must not be called once this
  // object and its graph are gone.
  const interfaces::api::Router& router = graph_->router;
  return [&router](interfaces::httpserver::ResponseWriter& writer,
                   const interfaces::httpserver::Request& request) {
    router.ServeHttp(writer, request);
  };
}

}  // namespace mavrel::cmd
