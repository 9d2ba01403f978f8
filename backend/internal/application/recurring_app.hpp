#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "application/dto/recurring_input.hpp"
#include "application/recurring_catch_up.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/recurring_rule.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/recurring_repository.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// A rule as saved, and how many entries saving it wrote at once.
struct SavedRule {
  domain::entity::RecurringRule rule;
  int64_t written = 0;
};

// The dates to come: each rule that has one once, and the dates by date,
// then rule id, each naming its rule by its place in `rules`.
struct UpcomingDates {
  struct Date {
    size_t rule;
    domain::entity::CalendarDate date;
  };
  std::vector<domain::entity::RecurringRule> rules;
  std::vector<Date> dates;
};

// The rules for recurring entries: rules saved and caught up at once, the
// dates awaiting a decision, and the dates to come. Refusals are the
// entries' errors (type, amount, category: ErrTxnCategoryNotFound wrapped
// as "分类不存在: <id>") and the recurring rules' of errors.hpp.
class RecurringApp {
 public:
  RecurringApp(const domain::repository::RecurringRepository& rules,
               const domain::repository::CategoryRepository& categories,
               const domain::repository::AccountRepository& accounts,
               const domain::repository::TransactionRepository& txns,
               const domain::repository::WriteTransaction& writes, const RecurringCatchUp& catch_up,
               const domain::Clock& clock)
      : rules_(rules),
        categories_(categories),
        accounts_(accounts),
        txns_(txns),
        writes_(writes),
        catch_up_(catch_up),
        clock_(clock) {}

  // Saves a new rule, then writes or holds every date of it due up to today.
  base::Result<SavedRule> Create(const base::Context& ctx, const dto::RecurringInput& in) const;
  // Replaces the rule's fields; the dates already decided stay as they are,
  // and the rule's later dates up to today are caught up at once.
  base::Result<SavedRule> Update(const base::Context& ctx, int64_t id,
                                 const dto::RecurringInput& in) const;
  // Deletes the rule and its pending dates; the entries it wrote stay.
  base::Error Delete(const base::Context& ctx, int64_t id) const;
  // Every rule by id.
  base::Result<std::vector<domain::entity::RecurringRule>> List(const base::Context& ctx) const;

  // The dates awaiting a decision, oldest first.
  base::Result<std::vector<domain::repository::PendingOccurrence>> Pending(
      const base::Context& ctx) const;
  // The dates not yet written or decided from today through `days` days
  // ahead (1..400, else ErrUpcomingDays), by date and then rule id.
  base::Result<UpcomingDates> Upcoming(const base::Context& ctx, int64_t days) const;
  // Writes the pending date's entry, at `amount` when given; once only
  // (ErrOccurrenceDecided after a decision, ErrOccurrenceNotFound for a date
  // that is not pending).
  base::Result<domain::entity::Transaction> Confirm(const base::Context& ctx, int64_t rule_id,
                                                    domain::entity::CalendarDate date,
                                                    std::optional<int64_t> amount) const;
  // Drops the pending date, with the same refusals as Confirm.
  base::Error Skip(const base::Context& ctx, int64_t rule_id,
                   domain::entity::CalendarDate date) const;

 private:
  // The rule the request describes, its category checked for existence and type.
  base::Result<domain::entity::RecurringRule> Read(const base::Context& ctx,
                                                   const dto::RecurringInput& in) const;
  // Runs `decide` on a pending date inside one write transaction, once.
  base::Error DecideOnce(
      const base::Context& ctx, int64_t rule_id, domain::entity::CalendarDate date,
      const std::function<base::Error(const base::Context&, const domain::entity::RecurringRule&)>&
          decide) const;
  // Nothing when the rule names no account or one that exists, else
  // ErrTxnAccountNotFound wrapped with the id.
  base::Error CheckAccount(const base::Context& ctx,
                           const std::optional<int64_t>& account_id) const;
  // SavedRule of the rule after catching it up.
  base::Result<SavedRule> CaughtUp(const base::Context& ctx,
                                   domain::entity::RecurringRule rule) const;

  const domain::repository::RecurringRepository& rules_;
  const domain::repository::CategoryRepository& categories_;
  const domain::repository::AccountRepository& accounts_;
  const domain::repository::TransactionRepository& txns_;
  const domain::repository::WriteTransaction& writes_;
  const RecurringCatchUp& catch_up_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
