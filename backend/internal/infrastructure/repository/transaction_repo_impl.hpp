#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/transaction_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// TransactionRepository over the table "transactions". Shares the database
// handle, which it does not own; keeps no state of its own.
//
// Time bounds are compared as stored time text, byte by byte, as is the
// newest-first order (happened_at text descending, then id descending).
class TransactionRepo final : public domain::repository::TransactionRepository {
 public:
  explicit TransactionRepo(db::Database& db) : db_(db) {}

  // Fails with "count by category: " and the storage error.
  base::Result<int64_t> CountByCategory(const base::Context& ctx,
                                        int64_t category_id) const override;
  base::Error Create(const base::Context& ctx, domain::entity::Transaction& txn) const override;
  // Many rows per INSERT (transaction_create_all.cpp).
  base::Error CreateAll(const base::Context& ctx,
                        std::span<domain::entity::Transaction> txns) const override;
  base::Error Delete(const base::Context& ctx, int64_t id) const override;
  base::Result<std::optional<domain::entity::Transaction>> FindById(const base::Context& ctx,
                                                                    int64_t id) const override;
  // Size 0 or less means 50, above 500 means 500; page 0 or less means 1. A
  // page whose offset lies beyond the 64-bit range is empty, with the total.
  base::Result<domain::repository::TransactionPage> List(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const override;
  base::Error Update(const base::Context& ctx,
                     const domain::entity::Transaction& txn) const override;

  // The batch changes: the selected ids travel as one parameter.
  base::Result<domain::repository::SelectionCounts> CountSelected(
      const base::Context& ctx, const domain::repository::TransactionSelection& selection,
      const std::string& type) const override;
  base::Error SetCategory(const base::Context& ctx,
                          const domain::repository::TransactionSelection& selection,
                          int64_t category_id,
                          const domain::entity::Time& updated_at) const override;
  base::Error DeleteSelected(
      const base::Context& ctx,
      const domain::repository::TransactionSelection& selection) const override;

  // Reads in batches of 500 and releases the connection before visiting.
  base::Error ForEach(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter,
      const std::function<base::Error(const domain::entity::Transaction&)>& visit) const override;
  // The aggregates read the derived totals for whole days and months of the
  // range and the rows for the bounds' own days; with a filter on the amount
  // or the note, the rows alone.
  base::Result<domain::repository::TypeTotals> Totals(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const override;
  base::Result<std::vector<domain::repository::CategoryTotal>> TotalsByCategory(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const override;
  base::Result<std::vector<domain::repository::MonthTotal>> MonthlyTotals(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const override;

 private:
  // Where a newest-first listing reaches its offset: `skipped` matching
  // entries have a happened-at text at or above `below`, and the offset
  // lies among the ones below it.
  struct PageStart {
    std::string below;
    int64_t skipped = 0;
  };

  // The number of entries matching the filter's conditions.
  base::Result<int64_t> CountMatching(const base::Context& ctx,
                                      const domain::repository::TransactionFilter& filter) const;
  // Walks the derived counts newest first to the day that holds the entry
  // at `offset`; nullopt when the filter or the range needs the rows, or
  // the offset lies on the end's own day.
  base::Result<std::optional<PageStart>> FindPageStart(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter,
      int64_t offset) const;

  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
