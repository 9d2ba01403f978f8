#include "interfaces/api/statistics_endpoints.hpp"

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/route.hpp"
#include "interfaces/api/status_map.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadType = "非法类型参数";

}  // namespace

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
  // Without a type the rows of both types come, as they always have.
  if (!filter->type.empty() && filter->type != "income" && filter->type != "expense")
    return WriteErrorBody(w, 400, kBadType);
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
