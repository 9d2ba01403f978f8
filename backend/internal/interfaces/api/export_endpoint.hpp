#pragma once

#include "application/export_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// GET /api/export/csv: the CSV download of every entry matching the
// listing's filters (dates in the clock's zone).
class ExportEndpoint : public Routes {
 public:
  ExportEndpoint(const application::ExportApp& csv_export, const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
