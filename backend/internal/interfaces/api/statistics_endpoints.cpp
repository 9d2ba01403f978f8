#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {

void ApiEndpoints::Summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto range = ParseDateRange(w, r, clock_);
  if (!range) return;
  auto totals = statistics_.Summary(r.context, range->start, range->end);
  if (!totals) return WriteErrorBody(w, 500, totals.error().Text());
  WriteJson(w, 200, *totals);
}

void ApiEndpoints::ByCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto range = ParseDateRange(w, r, clock_);
  if (!range) return;
  auto stats = statistics_.ByCategory(r.context, range->start, range->end);
  if (!stats) return WriteErrorBody(w, 500, stats.error().Text());
  WriteJson(w, 200, *stats);
}

}  // namespace mavrel::interfaces::api
