#pragma once

#include <optional>

#include "domain/entity/time.hpp"

namespace mavrel::domain::entity {

// The clock's current reading in the server's local zone, full precision.
Time Now();
// Midnight at the start of the given date in the server's local zone;
// nullopt when the date does not exist.
std::optional<Time> LocalMidnight(int64_t year, int month, int day);
// The calendar date of `t` (as its own offset reads it) at 23:59:59.999999999
// in the server's local zone, with the offset in force at that moment.
Time EndOfLocalDay(const Time& t);

}  // namespace mavrel::domain::entity
