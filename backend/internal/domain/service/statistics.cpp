#include "domain/service/statistics.hpp"

#include <unordered_map>

namespace mavrel::domain::service {
namespace {

constexpr const char* kUncategorised = "未分类";

}  // namespace

StatisticsService::StatisticsService(const repository::TransactionRepository& txn_repo,
                                     const repository::CategoryRepository& cat_repo)
    : txnRepo_(txn_repo), catRepo_(cat_repo) {}

base::Result<Summary> StatisticsService::Summary(const base::Context& ctx,
                                                 const std::optional<entity::Time>& start,
                                                 const std::optional<entity::Time>& end) const {
  auto totals = txnRepo_.Totals(ctx, start, end);
  if (!totals) return base::Fail(totals.error());
  service::Summary s;
  s.Income = totals->Income;
  s.Expense = totals->Expense;
  s.Count = totals->Count;
  if (__builtin_sub_overflow(s.Income, s.Expense, &s.Net))
    return base::Fail(base::Error::New("integer overflow"));
  return s;
}

base::Result<std::vector<CategoryStat>> StatisticsService::ByCategory(
    const base::Context& ctx, const std::optional<entity::Time>& start,
    const std::optional<entity::Time>& end) const {
  auto totals = txnRepo_.TotalsByCategory(ctx, start, end);
  if (!totals) return base::Fail(totals.error());
  auto categories = catRepo_.List(ctx);
  if (!categories) return base::Fail(categories.error());

  std::unordered_map<int64_t, const entity::Category*> by_id;
  by_id.reserve(categories->size());
  for (const entity::Category& c : *categories) by_id.emplace(c.ID, &c);

  std::vector<CategoryStat> stats;
  stats.reserve(totals->size());
  for (const repository::CategoryTotal& t : *totals) {
    CategoryStat row{t.CategoryID, kUncategorised, "", t.TotalAmount, t.Count};
    if (auto it = by_id.find(t.CategoryID); it != by_id.end()) {
      if (!it->second->Name.empty()) row.CategoryName = it->second->Name;
      row.Type = it->second->Type;
    }
    stats.push_back(std::move(row));
  }
  return stats;
}

}  // namespace mavrel::domain::service
