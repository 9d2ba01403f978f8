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
  int64_t income = 0;   // "income"
  int64_t expense = 0;  // "expense"
  int64_t net = 0;      // "net": Income - Expense
  int64_t count = 0;    // "count"
};

// One row of the per-category totals.
struct CategoryStat {
  int64_t category_id = 0;    // "category_id"
  std::string category_name;  // "category_name"; "未分类" for an unknown id or an empty name
  std::string type;           // "type"; empty for an unknown id
  int64_t total_amount = 0;   // "total_amount"
  int64_t count = 0;          // "count"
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
  const repository::TransactionRepository& txn_repo_;
  const repository::CategoryRepository& cat_repo_;
};

}  // namespace mavrel::domain::service
