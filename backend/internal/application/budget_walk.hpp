#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/error.hpp"
#include "domain/entity/budget_setting.hpp"
#include "domain/entity/month.hpp"

namespace mavrel::application {

// One budget's figures in one month, in fen.
struct BudgetFigures {
  int64_t budget = 0;     // the setting in force that month
  int64_t carried = 0;    // what the rollover brings in from the month before
  int64_t available = 0;  // budget + carried
  int64_t spent = 0;      // the month's spending
  int64_t remaining = 0;  // available - spent
};

// The longest walk: carry-over older than 1,200 months before the month
// asked is not read, as if the budget had begun then.
inline constexpr int64_t kMaxBudgetWalkMonths = 1200;

// The first month a walk to `asked` reads for a budget first set from
// `first_setting`: that month, or the 1,200th month up to `asked`.
domain::entity::Month BudgetWalkStart(domain::entity::Month first_setting,
                                      domain::entity::Month asked);

// One budget's figures in `asked`, computed from its settings and its
// spending alone: nothing carried is ever stored, so an entry changed in any
// earlier month moves every later month's carry at once. `settings` are the
// budget's settings, oldest month first; `spent` gives a month's spending.
// nullopt when no setting holds yet in `asked`. ErrOverflow when a sum
// leaves the 64-bit range.
//
// The months are walked from BudgetWalkStart on; the first carries nothing
// in. Each month the setting in force then sets the budget, and its rollover
// says how the previous month's remaining comes in: `none` 0, `surplus`
// max(0, remaining), `both` the remaining, negative or not. A month whose
// setting is 0 (the budget ended) carries nothing in and passes nothing on,
// so a budget set again later starts afresh.
base::Result<std::optional<BudgetFigures>> WalkBudget(
    const std::vector<domain::entity::BudgetSetting>& settings, domain::entity::Month asked,
    const std::function<int64_t(domain::entity::Month)>& spent);

// "integer overflow": a budget's figures leave the 64-bit range.
const base::Error& ErrOverflow();

}  // namespace mavrel::application
