#pragma once

#include "application/recurring_catch_up.hpp"
#include "composition/hourly_task.hpp"
#include "domain/store_health.hpp"
#include "interfaces/httpserver/logger.hpp"

namespace mavrel::composition {

// The recurring rules' hourly catch-up, logging what it wrote or held and
// each rule it could not bring up to date. Nothing is written while the
// file is known to be damaged. A stop cuts a running catch-up short between
// two rules (each rule's is one transaction). A failure never stops the
// program.
HourlyTask::Work RecurringCatchUpRun(const application::RecurringCatchUp& catch_up,
                                     const domain::StoreHealth& health,
                                     const interfaces::httpserver::Logger& logger);

}  // namespace mavrel::composition
