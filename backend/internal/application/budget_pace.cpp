#include "application/budget_pace.hpp"

#include <cmath>
#include <limits>

namespace mavrel::application {
namespace {

// n / d for d > 0, rounded to the nearest integer, halves away from zero;
// a quotient beyond the 64-bit range is clamped to it.
int64_t RoundedQuotient(__int128 n, __int128 d) {
  const __int128 magnitude = ((n < 0 ? -n : n) * 2 + d) / (2 * d);
  const __int128 q = n < 0 ? -magnitude : magnitude;
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  constexpr auto kMin = std::numeric_limits<int64_t>::min();
  if (q > kMax) return kMax;
  if (q < kMin) return kMin;
  return static_cast<int64_t>(q);
}

}  // namespace

BudgetPace PaceOf(const BudgetFigures& f, domain::entity::Month month, const Today& today) {
  BudgetPace pace;
  if (f.available > 0) {
    const double share = static_cast<double>(f.spent) / static_cast<double>(f.available);
    pace.share = std::round(share * 10'000) / 10'000;
  }
  const int days = month.Days();
  int days_left = 0;
  if (month == today.month) {
    pace.forecast = RoundedQuotient(__int128{f.spent} * days, today.day);
    days_left = days - today.day + 1;
  } else if (month > today.month) {
    days_left = days;
  }
  if (days_left > 0 && f.remaining > 0) pace.per_day_left = f.remaining / days_left;
  return pace;
}

}  // namespace mavrel::application
