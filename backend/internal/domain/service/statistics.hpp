#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/time.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::domain::service {

// Totals over a date range.
struct Summary {
  int64_t Income = 0;   // "income"
  int64_t Expense = 0;  // "expense"
  int64_t Net = 0;      // "net": Income - Expense
  int64_t Count = 0;    // "count"
};

// One row of the per-category totals.
struct CategoryStat {
  int64_t CategoryID = 0;    // "category_id"
  std::string CategoryName;  // "category_name"; "未分类" for an unknown id or an empty name
  std::string Type;          // "type"; empty for an unknown id
  int64_t TotalAmount = 0;   // "total_amount"
  int64_t Count = 0;         // "count"
};

// Figures of the statistics view for a date range. Absent bounds mean no bound.
class StatisticsService {
 public:
  StatisticsService(const repository::TransactionRepository& txn_repo,
                    const repository::CategoryRepository& cat_repo);

  base::Result<service::Summary> Summary(const base::Context& ctx,
                                         const std::optional<entity::Time>& start,
                                         const std::optional<entity::Time>& end) const;
  base::Result<std::vector<CategoryStat>> ByCategory(const base::Context& ctx,
                                                     const std::optional<entity::Time>& start,
                                                     const std::optional<entity::Time>& end) const;

 private:
  const repository::TransactionRepository& txnRepo_;
  const repository::CategoryRepository& catRepo_;
};

}  // namespace mavrel::domain::service
