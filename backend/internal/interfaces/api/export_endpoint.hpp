#pragma once

#include "application/export_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The CSV download of every entry matching the listing's filters (dates in
// the clock's zone). The collaborators must outlive this object.
class ExportEndpoint {
 public:
  ExportEndpoint(const application::ExportApp& csv_export, const domain::Clock& clock)
      : csv_export_(csv_export), clock_(clock) {}

  ExportEndpoint(const ExportEndpoint&) = delete;
  ExportEndpoint& operator=(const ExportEndpoint&) = delete;

  // Installs GET /api/export/csv. This object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void ExportCsv(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::ExportApp& csv_export_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
