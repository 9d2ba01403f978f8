#pragma once

#include <functional>
#include <string>

#include "application/backup_app.hpp"
#include "application/category_app.hpp"
#include "application/export_app.hpp"
#include "application/import_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/clock.hpp"
#include "domain/repository/change_counts.hpp"
#include "domain/repository/transaction_filter.hpp"
#include "domain/service/statistics.hpp"
#include "interfaces/api/kept_answers.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The API's endpoints, one method each, over the use cases handed in at
// construction; they must outlive it. Shared by all requests; the only state
// that changes while serving is the kept answers of the read endpoints.
// Each endpoint's whole result is what it writes to the response. The
// methods live in one source per resource.
class ApiEndpoints {
 public:
  ApiEndpoints(const application::CategoryApp& categories,
               const application::TransactionApp& transactions,
               const domain::service::StatisticsService& statistics,
               const application::ExportApp& csv_export, const application::ImportApp& imports,
               const application::BackupApp& backups,
               const domain::repository::ChangeCountRepository& changes,
               const domain::Clock& clock);

  ApiEndpoints(const ApiEndpoints&) = delete;
  ApiEndpoints& operator=(const ApiEndpoints&) = delete;

  // Installs the API routes on `mux`, in the route table's order. The
  // routes refer to this object, which must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  // Category endpoints.
  void ListCategories(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void CreateCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void UpdateCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void DeleteCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // Transaction endpoints.
  void ListTransactions(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void GetTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void CreateTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void UpdateTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void DeleteTransaction(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // Statistics endpoints.
  void Summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void ByCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Monthly(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // The CSV download of every entry matching the list's filters.
  void ExportCsv(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

  // Import of a CSV file (the body): what it would do, and doing it.
  void PreviewImport(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void Import(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // A copy of the whole database as a download.
  void Backup(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  // Sends the body kept for this request and `filter` while the change
  // counts stay as they were when it was read; else sends what `read`
  // gives, keeping it, or its error as a 500. Without the counts it only
  // reads.
  void SendKept(httpserver::ResponseWriter& w, const httpserver::Request& r,
                const domain::repository::TransactionFilter& filter,
                const std::function<base::Result<std::string>()>& read) const;

  const application::CategoryApp& categories_;
  const application::TransactionApp& transactions_;
  const domain::service::StatisticsService& statistics_;
  const application::ExportApp& csv_export_;
  const application::ImportApp& imports_;
  const application::BackupApp& backups_;
  const domain::repository::ChangeCountRepository& changes_;
  const domain::Clock& clock_;
  mutable KeptAnswers kept_;
};

}  // namespace mavrel::interfaces::api
