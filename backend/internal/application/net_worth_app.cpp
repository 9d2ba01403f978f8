/*
 * Builds the net worth series by replaying account moves over the opening balances. Series settles
 * the first and last month, loads the moves up to the last one, then walks the months once,
 * carrying a running balance for each account from one row to the next.
 */
#include "application/net_worth_app.hpp"

#include <algorithm>
#include <map>

#include "application/month_index.hpp"
#include "application/statistics_app.hpp"

namespace mavrel::application {
namespace {

constexpr int64_t kMaxNetWorthMonths = 1200;

}  // namespace

base::Result<std::vector<NetWorthMonth>> NetWorthApp::Series(
    const base::Context& ctx, const std::optional<domain::entity::Time>& start,
    const std::optional<domain::entity::Time>& end) const {
  if (start && end && start->unix_seconds > end->unix_seconds) {
    return base::Fail(ErrRangeReversed());
  }
  auto accounts = accounts_.List(ctx);
  if (!accounts) return base::Fail(accounts.error());
  std::vector<NetWorthMonth> series;
  if (accounts->empty()) return series;
  const int64_t last = end ? MonthIndex(*end) : MonthIndex(clock_.Now());
  int64_t first = last;
  if (start) {
    first = MonthIndex(*start);
  } else {
    auto oldest = accounts_.FirstMonth(ctx);
    if (!oldest) return base::Fail(oldest.error());
    // The min keeps a first move dated after the last month from turning the range round.
    if (*oldest) first = std::min(last, MonthIndex(**oldest).value_or(last));
  }
  // Both ends count, so a difference of 1200 is already 1201 months.
  if (last - first >= kMaxNetWorthMonths) {
    if (start || end) return base::Fail(ErrRangeTooLarge());
    first = last - kMaxNetWorthMonths + 1;
  }
  // Moves from before the first month are loaded too: the first pass of the loop below adds them
  // all, so its row starts from true balances.
  auto moves = accounts_.MonthlyMoves(ctx, MonthText(last));
  if (!moves) return base::Fail(moves.error());
  // Each account's balance so far, and its moves not yet counted, in month
  // order (the text order the totals sort by).
  std::map<int64_t, int64_t> balance;
  for (const auto& a : *accounts) balance[a.id] = a.opening_balance;
  size_t next = 0;
  std::vector<const domain::repository::AccountMonthMoves*> pending;
  for (const auto& m : *moves) pending.push_back(&m);
  std::stable_sort(pending.begin(), pending.end(),
                   [](const auto* a, const auto* b) { return a->month < b->month; });
  for (int64_t month = first; month <= last; ++month) {
    const std::string text = MonthText(month);
    for (; next < pending.size() && pending[next]->month <= text; ++next) {
      // A move of an account that is not in the list is passed over.
      if (auto it = balance.find(pending[next]->account_id); it != balance.end()) {
        it->second += pending[next]->amount;
      }
    }
    NetWorthMonth row{text, 0, 0, 0};
    for (const auto& [id, amount] : balance) {
      (amount > 0 ? row.assets : row.liabilities) += amount > 0 ? amount : -amount;
    }
    row.net = row.assets - row.liabilities;
    series.push_back(std::move(row));
  }
  return series;
}

}  // namespace mavrel::application
