#include "application/net_worth_app.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "application/statistics_app.hpp"

namespace mavrel::application {
namespace {

constexpr int64_t kMaxNetWorthMonths = 1200;

int64_t MonthNumber(const domain::entity::Time& t) {
  const base::CivilTime c = domain::entity::ToCivil(t);
  return c.year * 12 + c.month - 1;
}

// The month of a "YYYY-MM" text; nullopt for another text.
std::optional<int64_t> MonthNumber(const std::string& text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  int64_t year = 0;
  for (size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    year = year * 10 + (text[i] - '0');
  }
  if (text[5] < '0' || text[5] > '1' || text[6] < '0' || text[6] > '9') return std::nullopt;
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  if (month < 1 || month > 12) return std::nullopt;
  return year * 12 + month - 1;
}

std::string MonthText(int64_t index) {
  return fmt::format("{:04}-{:02}", index / 12, index % 12 + 1);
}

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
  const int64_t last = end ? MonthNumber(*end) : MonthNumber(clock_.Now());
  int64_t first = last;
  if (start) {
    first = MonthNumber(*start);
  } else {
    auto oldest = accounts_.FirstMonth(ctx);
    if (!oldest) return base::Fail(oldest.error());
    if (*oldest) first = std::min(last, MonthNumber(**oldest).value_or(last));
  }
  if (last - first >= kMaxNetWorthMonths) {
    if (start || end) return base::Fail(ErrRangeTooLarge());
    first = last - kMaxNetWorthMonths + 1;
  }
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
