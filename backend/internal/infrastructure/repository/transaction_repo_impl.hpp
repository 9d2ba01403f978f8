#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "domain/repository/transaction_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// Reads the eight entry columns (id, type, amount, category_id, note,
// happened_at, created_at, updated_at) of the scanner's current row. A NULL
// note reads as empty; the times keep the offset they were written with.
domain::Result<domain::entity::Transaction> scanTxn(db::RowScanner& row);

// TransactionRepository over the table "transactions". Shares the database
// handle, which it does not own; keeps no state of its own.
//
// Time bounds are compared as stored time text, byte by byte, as is the
// newest-first order (happened_at text descending, then id descending).
class TransactionRepo final : public domain::repository::TransactionRepository {
 public:
  explicit TransactionRepo(db::Database& db) : db_(db) {}

  // Fails with "count by category: " and the storage error.
  domain::Result<int64_t> CountByCategory(const domain::Context& ctx,
                                          int64_t category_id) const override;
  domain::Error Create(const domain::Context& ctx, domain::entity::Transaction& txn) const override;
  domain::Error Delete(const domain::Context& ctx, int64_t id) const override;
  domain::Result<std::optional<domain::entity::Transaction>> FindByID(const domain::Context& ctx,
                                                                      int64_t id) const override;
  // Size 0 or less means 50, above 500 means 500; page 0 or less means 1. A
  // page whose offset lies beyond the 64-bit range is empty, with the total.
  domain::Result<domain::repository::TransactionPage> List(
      const domain::Context& ctx,
      const domain::repository::TransactionFilter& filter) const override;
  domain::Error Update(const domain::Context& ctx,
                       const domain::entity::Transaction& txn) const override;

  // Reads in batches of 500 and releases the connection before visiting.
  domain::Error ForEach(
      const domain::Context& ctx, const domain::repository::TransactionFilter& filter,
      const std::function<domain::Error(const domain::entity::Transaction&)>& visit) const override;
  domain::Result<domain::repository::TypeTotals> Totals(
      const domain::Context& ctx, const std::optional<domain::entity::Time>& start,
      const std::optional<domain::entity::Time>& end) const override;
  domain::Result<std::vector<domain::repository::CategoryTotal>> TotalsByCategory(
      const domain::Context& ctx, const std::optional<domain::entity::Time>& start,
      const std::optional<domain::entity::Time>& end) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
