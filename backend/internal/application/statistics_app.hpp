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

namespace mavrel::application {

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

// The figures of one calendar month.
struct MonthStat {
  std::string month;    // "month": "YYYY-MM"
  int64_t income = 0;   // "income"
  int64_t expense = 0;  // "expense"
  int64_t net = 0;      // "net": Income - Expense
  int64_t count = 0;    // "count"
};

// The monthly figures and whether they were cut short.
struct MonthlyFigures {
  std::vector<MonthStat> months;
  // No range was given and the entries span more than 1,200 months: the
  // months are the 1,200 that end with the newest entry's month.
  bool clamped = false;
};

// "时间范围过大": a range given spans more than 1,200 months.
const base::Error& ErrRangeTooLarge();
// "非法金额范围": a start later than the end, answered as a reversed amount
// range is.
const base::Error& ErrRangeReversed();

// The statistics view's figures over the entries a filter matches (its page
// and size are not read). Absent bounds mean no bound.
class StatisticsApp {
 public:
  StatisticsApp(const domain::repository::TransactionRepository& txn_repo,
                const domain::repository::CategoryRepository& cat_repo);

  base::Result<application::Summary> Summary(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const;
  base::Result<std::vector<CategoryStat>> ByCategory(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const;
  // One element per calendar month, oldest first, from the month of the
  // start (else of the oldest matching entry) to the month of the end (else
  // of the newest), months without entries included with zeros. An entry
  // belongs to the month written in its own happened-at text; a text that
  // names no month belongs to none. No bounds and no entries: empty.
  // ErrRangeReversed for a start later than the end, ErrRangeTooLarge for a
  // range given beyond 1,200 months; without bounds, entries beyond that
  // span give the newest 1,200 months, clamped.
  base::Result<MonthlyFigures> Monthly(const base::Context& ctx,
                                       const domain::repository::TransactionFilter& filter) const;

 private:
  const domain::repository::TransactionRepository& txn_repo_;
  const domain::repository::CategoryRepository& cat_repo_;
};

}  // namespace mavrel::application
