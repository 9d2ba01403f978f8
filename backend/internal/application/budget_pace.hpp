#pragma once

#include <cstdint>
#include <optional>

#include "application/budget_walk.hpp"
#include "domain/entity/month.hpp"

namespace mavrel::application {

// Today's place in the calendar, in the local zone.
struct Today {
  domain::entity::Month month = domain::entity::Month::FromIndex(0);
  int day = 1;  // 1..month.Days()
};

// How a budget's month is going.
struct BudgetPace {
  // spent / available, rounded to 4 decimal places (0.5: half of it spent,
  // 1.25: a quarter over); nullopt when available <= 0, where no share means
  // anything.
  std::optional<double> share;
  // The current month only (otherwise nullopt): the spending at month end if
  // it goes on at its pace so far, spent / days elapsed (today included) x
  // days in the month, rounded to the nearest fen, halves away from zero.
  std::optional<int64_t> forecast;
  // What may still be spent per day, in whole fen rounded down so that
  // spending it every day never overspends: the current month's remaining
  // over its days left, today included; a future month's over all its days;
  // 0 for a past month and whenever remaining <= 0.
  int64_t per_day_left = 0;
};

BudgetPace PaceOf(const BudgetFigures& figures, domain::entity::Month month, const Today& today);

}  // namespace mavrel::application
