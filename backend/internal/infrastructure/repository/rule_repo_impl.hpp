#pragma once

#include "domain/repository/rule_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// RuleRepository over the table "rules", its version the count kept in
// "rule_changes" by triggers. Shares the database handle, which it does not
// own.
class RuleRepo final : public domain::repository::RuleRepository {
 public:
  explicit RuleRepo(db::Database& db) : db_(db) {}

  base::Result<domain::repository::RuleBook> List(const base::Context& ctx) const override;
  base::Result<std::optional<domain::entity::Rule>> FindById(const base::Context& ctx,
                                                             int64_t id) const override;
  base::Error Create(const base::Context& ctx, domain::entity::Rule& rule) const override;
  base::Result<bool> Update(const base::Context& ctx, domain::entity::Rule& rule) const override;
  base::Result<bool> Delete(const base::Context& ctx, int64_t id) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
