#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/time.hpp"

namespace mavrel::application {

// Months counted from January of year 0, as the monthly series step through
// them: consecutive months differ by one.
int64_t MonthIndex(const domain::entity::Time& t);
// The month of a "YYYY-MM" text; nullopt for any other text.
std::optional<int64_t> MonthIndex(std::string_view text);
// "YYYY-MM" of a month index.
std::string MonthText(int64_t index);

}  // namespace mavrel::application
