#include "application/recurring_catch_up.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"
#include "domain/recurrence.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::CalendarDate;
using domain::entity::OccurrenceState;
using domain::entity::RecurringRule;

// Whether the rule has a date after its latest decided one, up to today.
bool HasDue(const domain::repository::RuleProgress& progress, CalendarDate today) {
  const auto& [rule, last] = progress;
  const CalendarDate from = last ? CalendarDate{last->days + 1} : rule.schedule.start;
  const Error found = Error::New("due");
  return domain::ForEachDate(rule.schedule, from, today, [&](CalendarDate) { return found; })
      .Is(found);
}

}  // namespace

Result<domain::entity::Transaction> WriteRuleEntry(
    const Context& ctx, const domain::repository::TransactionRepository& txns,
    const domain::Clock& clock, const RecurringRule& rule, CalendarDate date, int64_t amount) {
  const auto now = clock.Now();
  domain::entity::Transaction entry{0,
                                    std::string(domain::entity::EntryTypeName(rule.type)),
                                    amount,
                                    rule.category_id,
                                    rule.note,
                                    domain::OccurrenceTime(clock, date, rule.minute_of_day),
                                    now,
                                    now,
                                    rule.account_id};
  if (Error created = txns.Create(ctx, entry)) {
    if (created.Is(domain::repository::ErrCategoryMissing())) {
      return Fail(WithId(ErrTxnCategoryNotFound(), rule.category_id));
    }
    if (created.Is(domain::repository::ErrAccountMissing())) {
      return Fail(WithId(ErrTxnAccountNotFound(), rule.account_id.value_or(0)));
    }
    return Fail(created);
  }
  return entry;
}

Result<CatchUpCount> RecurringCatchUp::CatchUp(const Context& ctx, int64_t rule_id) const {
  CatchUpCount count;
  const CalendarDate today = domain::LocalToday(clock_);
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    count = {};
    auto found = rules_.FindById(tx, rule_id);
    if (!found) return found.error();
    if (!*found) return {};
    const RecurringRule& rule = **found;
    auto last = rules_.LastDecided(tx, rule_id);
    if (!last) return last.error();
    const CalendarDate from = *last ? CalendarDate{(*last)->days + 1} : rule.schedule.start;
    return domain::ForEachDate(rule.schedule, from, today, [&](CalendarDate date) -> Error {
      if (rule.mode == domain::entity::RuleMode::kConfirm) {
        ++count.held;
        return rules_.Record(tx, rule_id, date, OccurrenceState::kPending, std::nullopt);
      }
      auto entry = WriteRuleEntry(tx, txns_, clock_, rule, date, rule.amount);
      if (!entry) return entry.error();
      ++count.written;
      return rules_.Record(tx, rule_id, date, OccurrenceState::kWritten, entry->id);
    });
  });
  if (err) return Fail(err);
  return count;
}

Result<CatchUpReport> RecurringCatchUp::CatchUpAll(const Context& ctx) const {
  auto rules = rules_.List(ctx);
  if (!rules) return Fail(rules.error());
  CatchUpReport report;
  const CalendarDate today = domain::LocalToday(clock_);
  for (const auto& progress : *rules) {
    if (Error err = ctx.ErrorIfCancelled()) return Fail(err);
    // A rule with nothing due takes no write lock.
    if (!HasDue(progress, today)) continue;
    auto count = CatchUp(ctx, progress.rule.id);
    if (!count) {
      report.failures.push_back(fmt::format("{}: {}", progress.rule.id, count.error().Text()));
      continue;
    }
    report.done.written += count->written;
    report.done.held += count->held;
  }
  return report;
}

}  // namespace mavrel::application
