#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/import_repository.hpp"
#include "domain/repository/rule_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// An entry a rule would change: as stored, and the category it would take.
struct RuleChange {
  domain::entity::Transaction txn;
  int64_t category_id = 0;
};

// What applying a rule to stored entries changes (or changed).
struct RuleApplyOutcome {
  // An outcome lists this many entries at most.
  static constexpr size_t kShownEntries = 50;

  int64_t rule_id = 0;
  int64_t count = 0;                // entries that change
  std::vector<RuleChange> entries;  // the first kShownEntries, oldest first
  bool written = false;
};

// Applies one rule to the entries already stored that an import wrote,
// matching what their files said of them: an entry the rule matches and
// books elsewhere moves to the rule's category.
class RuleApplyApp {
 public:
  RuleApplyApp(const domain::repository::RuleRepository& rules,
               const domain::repository::CategoryRepository& categories,
               const domain::repository::ImportRepository& imports,
               const domain::repository::WriteTransaction& writes, const domain::Clock& clock)
      : rules_(rules), categories_(categories), imports_(imports), writes_(writes), clock_(clock) {}

  // What would change among the entries of happened-at within [start, end];
  // with `confirm`, changes them, all in one transaction. ErrRuleNotFound
  // wrapped as "规则不存在: <id>"; ErrRuleIgnoreNotApplicable for an ignore
  // rule; ErrRuleInvalid wrapped as "分类不存在: <id>" when its category
  // has gone. A rule that sets no category changes nothing.
  base::Result<RuleApplyOutcome> Apply(const base::Context& ctx, int64_t id,
                                       const std::optional<domain::entity::Time>& start,
                                       const std::optional<domain::entity::Time>& end,
                                       bool confirm) const;

 private:
  const domain::repository::RuleRepository& rules_;
  const domain::repository::CategoryRepository& categories_;
  const domain::repository::ImportRepository& imports_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
