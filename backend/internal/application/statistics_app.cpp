/*
 * Turns the totals a repository computes into the figures of the statistics view. Summary and
 * ByCategory reshape them, adding the net amount or the category's name and type. Monthly treats
 * months as consecutive integers, settles the first and last from the filter or the data, and
 * walks between them so that gaps appear as zeros. A repository error ends each method and is
 * passed on as it came.
 */
#include "application/statistics_app.hpp"

#include <map>
#include <string_view>
#include <unordered_map>

#include "application/month_index.hpp"

namespace mavrel::application {
namespace {

constexpr const char* kUncategorised = "未分类";

constexpr int64_t kMaxMonths = 1200;

base::Error Overflow() { return base::Error::New("integer overflow"); }

bool Later(const domain::entity::Time& a, const domain::entity::Time& b) {
  return a.unix_seconds != b.unix_seconds ? a.unix_seconds > b.unix_seconds : a.nanos > b.nanos;
}

}  // namespace

using domain::repository::TransactionFilter;

StatisticsApp::StatisticsApp(const domain::repository::TransactionRepository& txn_repo,
                             const domain::repository::CategoryRepository& cat_repo)
    : txn_repo_(txn_repo), cat_repo_(cat_repo) {}

const base::Error& ErrRangeTooLarge() {
  static const base::Error err = base::Error::New("时间范围过大");
  return err;
}

const base::Error& ErrRangeReversed() {
  static const base::Error err = base::Error::New("开始日期晚于结束日期");
  return err;
}

base::Result<Summary> StatisticsApp::Summary(const base::Context& ctx,
                                             const TransactionFilter& filter) const {
  auto totals = txn_repo_.Totals(ctx, filter);
  if (!totals) return base::Fail(totals.error());
  // Qualified because inside the class `Summary` names this method.
  application::Summary s;
  s.income = totals->income;
  s.expense = totals->expense;
  s.count = totals->count;
  if (__builtin_sub_overflow(s.income, s.expense, &s.net)) return base::Fail(Overflow());
  return s;
}

base::Result<std::vector<CategoryStat>> StatisticsApp::ByCategory(
    const base::Context& ctx, const TransactionFilter& filter) const {
  auto totals = txn_repo_.TotalsByCategory(ctx, filter);
  if (!totals) return base::Fail(totals.error());
  auto categories = cat_repo_.List(ctx);
  if (!categories) return base::Fail(categories.error());

  // Points into `categories`, which must outlive the map.
  std::unordered_map<int64_t, const domain::entity::Category*> by_id;
  by_id.reserve(categories->size());
  for (const domain::entity::Category& c : *categories) by_id.emplace(c.id, &c);

  std::vector<CategoryStat> stats;
  stats.reserve(totals->size());
  for (const domain::repository::CategoryTotal& t : *totals) {
    CategoryStat row{t.category_id, kUncategorised, "", t.total_amount, t.count};
    if (auto it = by_id.find(t.category_id); it != by_id.end()) {
      if (!it->second->name.empty()) row.category_name = it->second->name;
      row.type = it->second->type;
    }
    stats.push_back(std::move(row));
  }
  return stats;
}

base::Result<MonthlyFigures> StatisticsApp::Monthly(const base::Context& ctx,
                                                    const TransactionFilter& filter) const {
  const bool ranged = filter.start || filter.end;
  // Compared as instants, since two reversed bounds within one month would slip past the month
  // check below.
  if (filter.start && filter.end && Later(*filter.start, *filter.end))
    return base::Fail(ErrRangeReversed());
  auto totals = txn_repo_.MonthlyTotals(ctx, filter);
  if (!totals) return base::Fail(totals.error());
  // Ordered, so its two ends are the oldest and the newest month with entries.
  std::map<int64_t, const domain::repository::MonthTotal*> by_month;
  for (const domain::repository::MonthTotal& t : *totals) {
    if (const auto month = MonthIndex(t.month)) by_month.emplace(*month, &t);
  }
  std::optional<int64_t> first;
  std::optional<int64_t> last;
  if (filter.start) first = MonthIndex(*filter.start);
  if (filter.end) last = MonthIndex(*filter.end);
  if (!first && !by_month.empty()) first = by_month.begin()->first;
  if (!last && !by_month.empty()) last = by_month.rbegin()->first;
  // With one bound and no entries the other end takes the same month, giving a single month of
  // zeros.
  if (!first) first = last;
  if (!last) last = first;
  MonthlyFigures figures;
  // The last month can precede the first though the instants are in order: 2024-04-01T00:00+08:00
  // to 2024-03-31T17:00Z runs from April to March, and gives no months.
  if (!first || *last < *first) return figures;
  // The span counts both ends: 1924-02 to 2024-01 differs by 1199 and is 1200 months, while
  // 1924-01 to 2024-01 differs by 1200 and is refused when a range is given.
  if (*last - *first >= kMaxMonths) {
    // One stray date must not hide every month: without a range the newest
    // months are shown.
    if (ranged) return base::Fail(ErrRangeTooLarge());
    // For a newest month of 2024-03 this gives 1924-04.
    first = *last - kMaxMonths + 1;
    figures.clamped = true;
  }
  for (int64_t m = *first; m <= *last; ++m) {
    MonthStat stat;
    stat.month = MonthText(m);
    if (const auto it = by_month.find(m); it != by_month.end()) {
      stat.income = it->second->income;
      stat.expense = it->second->expense;
      stat.count = it->second->count;
      if (__builtin_sub_overflow(stat.income, stat.expense, &stat.net)) {
        return base::Fail(Overflow());
      }
    }
    figures.months.push_back(std::move(stat));
  }
  return figures;
}

}  // namespace mavrel::application
