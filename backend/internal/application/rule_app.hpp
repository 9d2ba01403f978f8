#pragma once

#include <cstdint>

#include "application/dto/rule_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/rule.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/rule_repository.hpp"

namespace mavrel::application {

// Listing, creating, changing and deleting the import rules.
class RuleApp {
 public:
  RuleApp(const domain::repository::RuleRepository& rules,
          const domain::repository::CategoryRepository& categories,
          const domain::repository::AccountRepository& accounts)
      : rules_(rules), categories_(categories), accounts_(accounts) {}

  base::Result<domain::repository::RuleBook> List(const base::Context& ctx) const;
  // The new rule, at its position (after the last when none is given).
  // ErrRuleInvalid, wrapped with the reason, for a rule that is not sound
  // (see Check).
  base::Result<domain::entity::Rule> Create(const base::Context& ctx,
                                            const dto::RuleInput& in) const;
  // The rule with the given keys changed; a new position moves it.
  // ErrRuleNotFound wrapped as "规则不存在: <id>" first, then as Create.
  base::Result<domain::entity::Rule> Update(const base::Context& ctx, int64_t id,
                                            const dto::RuleInput& in) const;
  // ErrRuleNotFound wrapped as "规则不存在: <id>".
  base::Error Delete(const base::Context& ctx, int64_t id) const;

  // ErrRuleNotFound wrapped as "规则不存在: <id>" when no rule has the id.
  base::Result<domain::entity::Rule> Find(const base::Context& ctx, int64_t id) const;

 private:
  // Refuses a rule whose text is empty after trimming, whose amount range is
  // negative or upside down, whose category or account is unknown, whose
  // type differs from its category's, or that sets none of category,
  // account and ignore.
  base::Error Check(const base::Context& ctx, const domain::entity::Rule& rule) const;

  const domain::repository::RuleRepository& rules_;
  const domain::repository::CategoryRepository& categories_;
  const domain::repository::AccountRepository& accounts_;
};

}  // namespace mavrel::application
