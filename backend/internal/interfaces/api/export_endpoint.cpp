#include "interfaces/api/export_endpoint.hpp"

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

void ExportEndpoint::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/export/csv", *this, &ExportEndpoint::ExportCsv);
}

void ExportEndpoint::ExportCsv(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  // A link starts the download: a bad parameter leaves its condition out.
  const auto filter = ParseFilter(w, r, clock_, FilterRules::kLenient);
  if (!filter) return;

  // The download headers go out with the first byte of the file, so a
  // failure before it is still an ordinary JSON answer.
  bool started = false;
  const application::ByteSink sink = [&](std::string_view bytes) {
    if (!started) {
      started = true;
      w.SetHeader("Content-Type", "text/csv; charset=utf-8");
      w.SetHeader("Content-Disposition", "attachment; filename=\"mavrel_export.csv\"");
    }
    return w.Write(bytes);
  };
  if (auto err = csv_export_.WriteCsv(r.context, *filter, sink)) {
    // Once the file has started this cannot change the status; the server
    // ignores it and the peer keeps a truncated file.
    WriteErrorBody(w, 500, err.Text());
  }
}

}  // namespace mavrel::interfaces::api
