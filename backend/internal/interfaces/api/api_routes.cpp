/*
 * Builds the endpoints object from the use cases and ties each method and path of the API to one
 * of its member functions. Register puts one small closure per route on the multiplexer, and a
 * request then runs the endpoint on this shared object.
 */
#include "interfaces/api/api_endpoints.hpp"

namespace mavrel::interfaces::api {

// Only references are stored, in the order the class declares them; the kept answers start out
// default-constructed.
ApiEndpoints::ApiEndpoints(
    const application::CategoryApp& categories, const application::TransactionApp& transactions,
    const domain::service::StatisticsService& statistics, const application::ExportApp& csv_export,
    const application::ImportApp& imports, const application::BackupApp& backups,
    const domain::repository::ChangeCountRepository& changes, const domain::Clock& clock)
    : categories_(categories),
      transactions_(transactions),
      statistics_(statistics),
      csv_export_(csv_export),
      imports_(imports),
      backups_(backups),
      changes_(changes),
      clock_(clock) {}

void ApiEndpoints::Register(httpserver::ServeMux& mux) const {
  using Endpoint =
      void (ApiEndpoints::*)(httpserver::ResponseWriter&, const httpserver::Request&) const;
  // The pointer type admits only const methods with exactly this signature.
  const auto route = [&](const char* pattern, Endpoint endpoint) {
    // `this` and `endpoint` are captured by value because the closure runs long after Register has
    // returned; a reference to `endpoint` would dangle.
    mux.Handle(pattern,
               [this, endpoint](httpserver::ResponseWriter& w, const httpserver::Request& r) {
                 (this->*endpoint)(w, r);
               });
  };
  // A new endpoint needs a line here besides its declaration, or no request reaches it.
  route("GET /api/categories", &ApiEndpoints::ListCategories);
  route("POST /api/categories", &ApiEndpoints::CreateCategory);
  route("PUT /api/categories/{id}", &ApiEndpoints::UpdateCategory);
  route("DELETE /api/categories/{id}", &ApiEndpoints::DeleteCategory);
  route("GET /api/transactions", &ApiEndpoints::ListTransactions);
  route("POST /api/transactions", &ApiEndpoints::CreateTransaction);
  route("PUT /api/transactions/{id}", &ApiEndpoints::UpdateTransaction);
  route("DELETE /api/transactions/{id}", &ApiEndpoints::DeleteTransaction);
  route("GET /api/statistics/summary", &ApiEndpoints::Summary);
  route("GET /api/statistics/by_category", &ApiEndpoints::ByCategory);
  route("GET /api/statistics/monthly", &ApiEndpoints::Monthly);
  route("GET /api/export/csv", &ApiEndpoints::ExportCsv);
  route("POST /api/import/preview", &ApiEndpoints::PreviewImport);
  route("POST /api/import", &ApiEndpoints::Import);
  route("GET /api/backup", &ApiEndpoints::Backup);
  route("GET /api/transactions/{id}", &ApiEndpoints::GetTransaction);
}

}  // namespace mavrel::interfaces::api
