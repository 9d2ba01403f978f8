#pragma once

#include "application/statistics_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/api/route.hpp"

namespace mavrel::interfaces::api {

// The statistics routes over the statistics use case: GET
// /api/statistics/summary and /by_category through the kept reads, and
// /monthly read afresh; dates in the clock's zone.
class StatisticsEndpoints : public Routes {
 public:
  StatisticsEndpoints(const application::StatisticsApp& statistics, const KeptReads& kept,
                      const domain::Clock& clock);
};

}  // namespace mavrel::interfaces::api
