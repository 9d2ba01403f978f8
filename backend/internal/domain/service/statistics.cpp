/*
 * Turns the sums the transaction repository returns for a date range into the figures of the
 * statistics view. The net amount is worked out here, and category rows get their name and type by
 * a join in memory against the category list. A repository's error goes back unchanged. The
 * service keeps only references to both repositories, so they must outlive it.
 */
#include "domain/service/statistics.hpp"

#include <unordered_map>

namespace mavrel::domain::service {
namespace {

constexpr const char* kUncategorised = "未分类";

}  // namespace

StatisticsService::StatisticsService(const repository::TransactionRepository& txn_repo,
                                     const repository::CategoryRepository& cat_repo)
    : txn_repo_(txn_repo), cat_repo_(cat_repo) {}

base::Result<Summary> StatisticsService::Summary(const base::Context& ctx,
                                                 const std::optional<entity::Time>& start,
                                                 const std::optional<entity::Time>& end) const {
  auto totals = txn_repo_.Totals(ctx, start, end);
  if (!totals) return base::Fail(totals.error());
  service::Summary s;
  s.income = totals->income;
  s.expense = totals->expense;
  s.count = totals->count;
  // Plain signed subtraction would be undefined on overflow: income -2 with expense
  // 9223372036854775807 falls one below the range and becomes an error.
  if (__builtin_sub_overflow(s.income, s.expense, &s.net))
    return base::Fail(base::Error::New("integer overflow"));
  return s;
}

base::Result<std::vector<CategoryStat>> StatisticsService::ByCategory(
    const base::Context& ctx, const std::optional<entity::Time>& start,
    const std::optional<entity::Time>& end) const {
  auto totals = txn_repo_.TotalsByCategory(ctx, start, end);
  if (!totals) return base::Fail(totals.error());
  auto categories = cat_repo_.List(ctx);
  if (!categories) return base::Fail(categories.error());

  // Points into `categories`, which must stay unchanged until the rows are built.
  std::unordered_map<int64_t, const entity::Category*> by_id;
  by_id.reserve(categories->size());
  for (const entity::Category& c : *categories) by_id.emplace(c.id, &c);

  std::vector<CategoryStat> stats;
  stats.reserve(totals->size());
  for (const repository::CategoryTotal& t : *totals) {
    // Starts as the row of an unknown id; a category found with an empty name keeps the
    // placeholder but still gets its type.
    CategoryStat row{t.category_id, kUncategorised, "", t.total_amount, t.count};
    if (auto it = by_id.find(t.category_id); it != by_id.end()) {
      if (!it->second->name.empty()) row.category_name = it->second->name;
      row.type = it->second->type;
    }
    stats.push_back(std::move(row));
  }
  return stats;
}

}  // namespace mavrel::domain::service
