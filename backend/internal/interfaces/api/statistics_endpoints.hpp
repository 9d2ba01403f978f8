#pragma once

#include "application/statistics_app.hpp"
#include "domain/clock.hpp"
#include "interfaces/api/kept_reads.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"
#include "interfaces/httpserver/serve_mux.hpp"

namespace mavrel::interfaces::api {

// The statistics routes over the statistics use case: the summary and the
// per-category totals through the kept reads, the months read afresh; dates
// in the clock's zone. The collaborators must outlive this object.
class StatisticsEndpoints {
 public:
  StatisticsEndpoints(const application::StatisticsApp& statistics, const KeptReads& kept,
                      const domain::Clock& clock)
      : statistics_(statistics), kept_(kept), clock_(clock) {}

  StatisticsEndpoints(const StatisticsEndpoints&) = delete;
  StatisticsEndpoints& operator=(const StatisticsEndpoints&) = delete;

  // Installs GET /api/statistics/summary, /by_category and /monthly. This
  // object must outlive the multiplexer.
  void Register(httpserver::ServeMux& mux) const;

  void Summary(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  void ByCategory(httpserver::ResponseWriter& w, const httpserver::Request& r) const;
  // The months; months cut short (no range given, entries beyond 1,200
  // months) carry the header "X-Mavrel-Range-Clamped: 1".
  void Monthly(httpserver::ResponseWriter& w, const httpserver::Request& r) const;

 private:
  const application::StatisticsApp& statistics_;
  const KeptReads& kept_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::interfaces::api
