#pragma once

#include <cstdint>
#include <vector>

#include "domain/repository/budget_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// BudgetRepository over the table "budget_settings" and, for spending, the
// month totals the triggers on transactions keep. Shares the database
// handle, which it does not own; keeps no state of its own.
class BudgetRepo final : public domain::repository::BudgetRepository {
 public:
  explicit BudgetRepo(db::Database& db) : db_(db) {}

  base::Error Put(const base::Context& ctx, domain::entity::BudgetSetting& setting) const override;
  base::Result<bool> Delete(const base::Context& ctx, int64_t id) const override;
  base::Result<std::vector<domain::entity::BudgetSetting>> List(
      const base::Context& ctx) const override;
  base::Result<std::vector<domain::repository::CategorySpending>> Spending(
      const base::Context& ctx, domain::entity::Month first,
      domain::entity::Month last) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
