#pragma once

#include <optional>

#include "application/category_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/entity/time.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/csv/exporter.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::handler {

// The record whose methods are the API's endpoints. Filled once at start by
// NewRouter; everything it refers to outlives it and is shared by all requests.
// Each endpoint's whole result is what it writes to the response.
struct Server {
  const application::CategoryApp* CatApp = nullptr;
  const application::TransactionApp* TxnApp = nullptr;
  const domain::service::StatisticsService* Stats = nullptr;
  // The category repository, read directly by the export.
  const domain::repository::CategoryRepository* CatRepo = nullptr;
  const infrastructure::csv::Exporter* CSV = nullptr;

  // Installs the API routes on `mux`, in the route table's order. The
  // routes refer to this record, which must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  // Category endpoints.
  void listCategories(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void createCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void updateCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void deleteCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // Transaction endpoints.
  void listTransactions(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void getTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void createTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void updateTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void deleteTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // Statistics endpoints.
  void summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void byCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // The CSV download of every entry matching the list's filters.
  void exportCSV(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
};

// The start and end bounds of the statistics endpoints.
struct Range {
  std::optional<domain::entity::Time> start;
  std::optional<domain::entity::Time> end;
};
// Reads start and end from the query. On a bad value it has already answered
// 400 and returns nullopt.
std::optional<Range> parseRange(httpserver::ResponseWriter& w, const httpserver::Request& r);

}  // namespace mavrel::interfaces::handler
