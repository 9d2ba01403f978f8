#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/status_map.hpp"

namespace mavrel::interfaces::api {

void ApiEndpoints::Summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  SendKept(w, r, *filter, [&]() -> base::Result<std::string> {
    auto totals = statistics_.Summary(r.context, *filter);
    if (!totals) return base::Fail(totals.error());
    return JsonBody(*totals);
  });
}

void ApiEndpoints::ByCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  SendKept(w, r, *filter, [&]() -> base::Result<std::string> {
    auto stats = statistics_.ByCategory(r.context, *filter);
    if (!stats) return base::Fail(stats.error());
    return JsonBody(*stats);
  });
}

void ApiEndpoints::Monthly(httpserver::ResponseWriter& w, const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  auto months = statistics_.Monthly(r.context, *filter);
  if (!months)
    return WriteErrorBody(w, StatusForMonthlyError(months.error()), months.error().Text());
  WriteJson(w, 200, *months);
}

}  // namespace mavrel::interfaces::api
