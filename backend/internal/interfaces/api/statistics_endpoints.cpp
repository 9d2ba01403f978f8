#include "interfaces/api/statistics_endpoints.hpp"

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"

namespace mavrel::interfaces::api {

void StatisticsEndpoints::Register(httpserver::ServeMux& mux) const {
  Route(mux, "GET /api/statistics/summary", *this, &StatisticsEndpoints::Summary);
  Route(mux, "GET /api/statistics/by_category", *this, &StatisticsEndpoints::ByCategory);
  Route(mux, "GET /api/statistics/monthly", *this, &StatisticsEndpoints::Monthly);
}

void StatisticsEndpoints::Summary(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  kept_.Send(w, r, *filter, [&]() -> base::Result<std::string> {
    auto totals = statistics_.Summary(r.context, *filter);
    if (!totals) return base::Fail(totals.error());
    return JsonBody(*totals);
  });
}

void StatisticsEndpoints::ByCategory(httpserver::ResponseWriter& w,
                                     const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  kept_.Send(w, r, *filter, [&]() -> base::Result<std::string> {
    auto stats = statistics_.ByCategory(r.context, *filter);
    if (!stats) return base::Fail(stats.error());
    return JsonBody(*stats);
  });
}

void StatisticsEndpoints::Monthly(httpserver::ResponseWriter& w,
                                  const httpserver::Request& r) const {
  const auto filter = ParseFilter(w, r, clock_);
  if (!filter) return;
  auto figures = statistics_.Monthly(r.context, *filter);
  if (!figures)
    return WriteErrorBody(w, StatusForMonthlyError(figures.error()), figures.error().Text());
  if (figures->clamped) w.SetHeader("X-Mavrel-Range-Clamped", "1");
  WriteJson(w, 200, figures->months);
}

}  // namespace mavrel::interfaces::api
