#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/repository/account_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// AccountRepository over the table "accounts" and the per-account totals
// the triggers keep (account_day_totals, account_month_totals). Shares the
// database handle, which it does not own; keeps no state of its own.
class AccountRepo final : public domain::repository::AccountRepository {
 public:
  explicit AccountRepo(db::Database& db) : db_(db) {}

  base::Result<std::vector<domain::entity::Account>> List(const base::Context& ctx) const override;
  base::Result<std::optional<domain::entity::Account>> FindById(const base::Context& ctx,
                                                                int64_t id) const override;
  base::Result<bool> NameTaken(const base::Context& ctx, const std::string& name,
                               int64_t except_id) const override;
  base::Error Create(const base::Context& ctx, domain::entity::Account& account) const override;
  base::Error Update(const base::Context& ctx,
                     const domain::entity::Account& account) const override;
  base::Error Delete(const base::Context& ctx, int64_t id) const override;
  base::Result<int64_t> CountReferences(const base::Context& ctx, int64_t id) const override;

  // The month totals, one row per account and month.
  base::Result<std::map<int64_t, int64_t>> Moves(const base::Context& ctx) const override;
  // Whole months and days from the totals, the rows of the bound's own day.
  base::Result<int64_t> MovesUpTo(const base::Context& ctx, int64_t account_id,
                                  const domain::entity::Time& at) const override;
  base::Result<std::vector<domain::repository::AccountMonthMoves>> MonthlyMoves(
      const base::Context& ctx, const std::string& last_month) const override;
  base::Result<std::optional<std::string>> FirstMonth(const base::Context& ctx) const override;

  base::Error AddAdjustment(const base::Context& ctx,
                            domain::entity::Adjustment& adjustment) const override;
  base::Result<std::vector<domain::entity::Adjustment>> Adjustments(
      const base::Context& ctx, int64_t account_id) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
