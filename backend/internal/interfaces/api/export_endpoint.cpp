#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {

void ApiEndpoints::ExportCsv(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  // Lax: a bad parameter is ignored; page and size are not read.
  const codec::Query q(r.raw_query);
  domain::repository::TransactionFilter filter;
  filter.type = q.Get("type");
  if (const ParsedInt id = ParseDecimalParam(q.Get("category_id")); id.ok())
    filter.category_id = id.value;
  filter.start = ParseDate(q.Get("start"), clock_);
  if (const auto end = ParseDate(q.Get("end"), clock_))
    filter.end = domain::EndOfLocalDay(clock_, *end);
  filter.note_contains = NoteSearchText(q.Get("q"));
  filter.min_amount = ParseAmountParam(q.Get("min_amount"));
  filter.max_amount = ParseAmountParam(q.Get("max_amount"));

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
  if (auto err = csv_export_.WriteCsv(r.context, filter, sink)) {
    // Once the file has started this cannot change the status; the server
    // ignores it and the peer keeps a truncated file.
    WriteErrorBody(w, 500, err.Text());
  }
}

}  // namespace mavrel::interfaces::api
