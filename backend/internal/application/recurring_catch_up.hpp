#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/repository/recurring_repository.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// What a catch-up did: entries written and dates held for a decision.
struct CatchUpCount {
  int64_t written = 0;
  int64_t held = 0;
};

// Writes the rule's entry of `date` for `amount`, on the rule's account, at
// the rule's time of day in the zone's offset of that day. An entry refused
// for its category or account is ErrTxnCategoryNotFound or
// ErrTxnAccountNotFound wrapped with the id.
base::Result<domain::entity::Transaction> WriteRuleEntry(
    const base::Context& ctx, const domain::repository::TransactionRepository& txns,
    const domain::Clock& clock, const domain::entity::RecurringRule& rule,
    domain::entity::CalendarDate date, int64_t amount);

// What a catch-up of every rule did, and the rules it could not bring up to
// date, each as "<rule id>: <error>".
struct CatchUpReport {
  CatchUpCount done;
  std::vector<std::string> failures;
};

// Brings rules up to today in the clock's zone: every date of a rule after
// its latest decided one (from its start when none is), up to and including
// today, is written as an entry (mode auto) or held as pending (confirm).
// Each rule's catch-up is one write transaction holding its entries and the
// records of their dates, so a catch-up cut short leaves each rule either
// untouched or up to date, and no date is ever written twice. Entries go
// through the entries' repository like any other entry, at the rule's time
// of day in the zone's offset of that day.
class RecurringCatchUp {
 public:
  RecurringCatchUp(const domain::repository::RecurringRepository& rules,
                   const domain::repository::TransactionRepository& txns,
                   const domain::repository::WriteTransaction& writes, const domain::Clock& clock)
      : rules_(rules), txns_(txns), writes_(writes), clock_(clock) {}

  // One rule; nothing when no rule has the id. An entry refused for its
  // category is ErrTxnCategoryNotFound wrapped as "分类不存在: <id>".
  base::Result<CatchUpCount> CatchUp(const base::Context& ctx, int64_t rule_id) const;
  // Every rule, one transaction each; a rule that fails does not stop the
  // others, a cancelled context does (between two rules).
  base::Result<CatchUpReport> CatchUpAll(const base::Context& ctx) const;

 private:
  base::Result<std::vector<domain::repository::DateRecord>> Due(
      const base::Context& tx, const domain::entity::RecurringRule& rule,
      const std::vector<domain::entity::CalendarDate>& dates) const;

  const domain::repository::RecurringRepository& rules_;
  const domain::repository::TransactionRepository& txns_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
