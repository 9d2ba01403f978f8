/*
 * Builds the function that runs one catch-up of the recurring rules and turns its report into log
 * lines. The function keeps references to the catch-up, the health and the logger, so all three
 * must outlive its last run.
 */
#include "composition/recurring_schedule.hpp"

#include <fmt/format.h>

#include <chrono>

namespace mavrel::composition {
namespace {

constexpr std::string_view kTag = "[周期记账] ";

}  // namespace

HourlyTask::Work RecurringCatchUpRun(const application::RecurringCatchUp& catch_up,
                                     const domain::StoreHealth& health,
                                     const interfaces::httpserver::Logger& logger) {
  return [&catch_up, &health, &logger](const base::Context& ctx) {
    // Read once, before the catch-up starts; damage found later in the run is not noticed here.
    if (health.Current() == domain::StoreHealth::State::kDamaged) return;
    const auto started = std::chrono::steady_clock::now();
    const auto report = catch_up.CatchUpAll(ctx);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    if (!report) {
      // An error that arrives with the context cancelled is put down to the stop and not logged.
      if (!ctx.Cancelled()) logger.Print(std::string(kTag) + "补记失败: " + report.error().Text());
      return;
    }
    for (const std::string& failure : report->failures) {
      logger.Print(std::string(kTag) + "规则补记失败: " + failure);
    }
    const auto& done = report->done;
    // A run that wrote and held nothing logs no summary, which keeps the hourly runs from filling
    // the log.
    if (done.written > 0 || done.held > 0) {
      logger.Print(fmt::format("{}已补记 {} 笔, 待确认 {} 笔, 用时 {} ms", kTag, done.written,
                               done.held, took.count()));
    }
  };
}

}  // namespace mavrel::composition
