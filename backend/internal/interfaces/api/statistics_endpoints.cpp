#include "interfaces/api/statistics_endpoints.hpp"

#include "interfaces/api/params.hpp"
#include "interfaces/api/responses.hpp"
#include "interfaces/api/status_map.hpp"

namespace mavrel::interfaces::api {
namespace {

using domain::repository::TransactionFilter;

constexpr std::string_view kBadType = "非法类型参数";

struct StatisticsUses {
  const application::StatisticsApp& statistics;
  const KeptReads& kept;
  const domain::Clock& clock;
};

using FilteredHandler = void (*)(const StatisticsUses&, const TransactionFilter&,
                                 httpserver::ResponseWriter&, const httpserver::Request&);

// Every statistics route reads the listing's filters first; `answer` gets
// them when they read, else the 400 has gone.
template <FilteredHandler answer>
void WithFilter(const StatisticsUses& u, httpserver::ResponseWriter& w,
                const httpserver::Request& r) {
  const auto filter = ParseFilter(w, r, u.clock);
  if (filter) answer(u, *filter, w, r);
}

void Summary(const StatisticsUses& u, const TransactionFilter& filter,
             httpserver::ResponseWriter& w, const httpserver::Request& r) {
  u.kept.SendJson(w, r, filter, [&] { return u.statistics.Summary(r.context, filter); });
}

void ByCategory(const StatisticsUses& u, const TransactionFilter& filter,
                httpserver::ResponseWriter& w, const httpserver::Request& r) {
  // Without a type the rows of both types come, as they always have.
  if (!filter.type.empty() && filter.type != "income" && filter.type != "expense")
    return WriteErrorBody(w, 400, kBadType);
  u.kept.SendJson(w, r, filter, [&] { return u.statistics.ByCategory(r.context, filter); });
}

// The months; months cut short (no range given, entries beyond 1,200
// months) carry the header "X-Mavrel-Range-Clamped: 1".
void Monthly(const StatisticsUses& u, const TransactionFilter& filter,
             httpserver::ResponseWriter& w, const httpserver::Request& r) {
  auto figures = u.statistics.Monthly(r.context, filter);
  if (!figures)
    return WriteErrorBody(w, StatusForMonthlyError(figures.error()), figures.error().Text());
  if (figures->clamped) w.SetHeader("X-Mavrel-Range-Clamped", "1");
  WriteJson(w, 200, figures->months);
}

}  // namespace

StatisticsEndpoints::StatisticsEndpoints(const application::StatisticsApp& statistics,
                                         const KeptReads& kept, const domain::Clock& clock) {
  const StatisticsUses uses{statistics, kept, clock};
  Add("GET /api/statistics/summary", uses, WithFilter<Summary>);
  Add("GET /api/statistics/by_category", uses, WithFilter<ByCategory>);
  Add("GET /api/statistics/monthly", uses, WithFilter<Monthly>);
}

}  // namespace mavrel::interfaces::api
