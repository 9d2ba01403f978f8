/*
 * Computes a budget's month by replaying the months before it. WalkBudget moves through settings
 * and months together, handing each month's remaining to the next through passed_on, and returns
 * the figures of the last month walked.
 */
#include "application/budget_walk.hpp"

#include <algorithm>

namespace mavrel::application {

using domain::entity::BudgetSetting;
using domain::entity::Month;
using domain::entity::Rollover;

const base::Error& ErrOverflow() {
  static const base::Error kErr = base::Error::New("integer overflow");
  return kErr;
}

Month BudgetWalkStart(Month first_setting, Month asked) {
  // The asked month counts as one of the 1,200, hence the minus 1: asking for 2099-12 starts no
  // earlier than 2000-01.
  return std::max(first_setting, asked.Plus(-(kMaxBudgetWalkMonths - 1)));
}

namespace {

int64_t CarriedIn(Rollover rollover, int64_t previous_remaining) {
  switch (rollover) {
    case Rollover::kSurplus:
      return std::max<int64_t>(0, previous_remaining);
    case Rollover::kBoth:
      return previous_remaining;
    case Rollover::kNone:
      break;
  }
  return 0;
}

}  // namespace

base::Result<std::optional<BudgetFigures>> WalkBudget(const std::vector<BudgetSetting>& settings,
                                                      Month asked,
                                                      const std::function<int64_t(Month)>& spent) {
  if (settings.empty() || asked < settings.front().from_month) return std::nullopt;
  size_t next = 0;
  const BudgetSetting* in_force = nullptr;
  int64_t passed_on = 0;  // the previous month's remaining, 0 before the first
  BudgetFigures f;
  // The walk never starts before the first setting's month, so the first pass sets in_force before
  // it is read.
  for (Month m = BudgetWalkStart(settings.front().from_month, asked); m <= asked; m = m.Plus(1)) {
    while (next < settings.size() && settings[next].from_month <= m) in_force = &settings[next++];
    f.budget = in_force->amount;
    f.spent = spent(m);
    f.carried = f.budget == 0 ? 0 : CarriedIn(in_force->rollover, passed_on);
    // Subtracting can overflow too: 10 less the smallest int64_t does not fit.
    if (__builtin_add_overflow(f.budget, f.carried, &f.available) ||
        __builtin_sub_overflow(f.available, f.spent, &f.remaining)) {
      return base::Fail(ErrOverflow());
    }
    passed_on = f.budget == 0 ? 0 : f.remaining;
  }
  return f;
}

}  // namespace mavrel::application
