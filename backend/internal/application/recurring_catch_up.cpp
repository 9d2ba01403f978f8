/*
 * Turns a recurring rule's undecided dates up to today into stored entries or pending records.
 * CatchUpAll lists the rules with their progress, skips those with nothing due and hands each
 * remaining id to CatchUp. That reads the rule again inside a write transaction, collects its
 * dates, has Due build their records and stores the records last. WriteRuleEntry stores a single
 * entry outside that path but shares its entry building and error translation.
 */
#include "application/recurring_catch_up.hpp"

#include <fmt/format.h>

#include <vector>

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
  // Starts the day after the last decided date, so last at day 20000 gives 20001. CatchUp computes
  // its start the same way, and the two must agree or due rules get skipped.
  const CalendarDate from = last ? CalendarDate{last->days + 1} : rule.schedule.start;
  // The callback answers any date with this error, so getting it back from the walk means at least
  // one date is due, without building a list.
  const Error found = Error::New("due");
  return domain::ForEachDate(rule.schedule, from, today, [&](CalendarDate) { return found; })
      .Is(found);
}

// The rule's entry of `date` for `amount`, not yet stored.
domain::entity::Transaction RuleEntry(const domain::Clock& clock, const RecurringRule& rule,
                                      CalendarDate date, int64_t amount) {
  // One clock reading fills both time fields, so they are equal in a new entry. The values below
  // are positional and must follow the member order of Transaction.
  const auto now = clock.Now();
  return {0,
          std::string(domain::entity::EntryTypeName(rule.type)),
          amount,
          rule.category_id,
          rule.note,
          domain::OccurrenceTime(clock, date, rule.minute_of_day),
          now,
          now,
          rule.account_id};
}

// A storage refusal of the rule's entries as the person reads it.
Error Refused(const Error& err, const RecurringRule& rule) {
  if (err.Is(domain::repository::ErrCategoryMissing())) {
    return WithId(ErrTxnCategoryNotFound(), rule.category_id);
  }
  if (err.Is(domain::repository::ErrAccountMissing())) {
    // The fallback 0 only keeps the message buildable when the rule names no account.
    return WithId(ErrTxnAccountNotFound(), rule.account_id.value_or(0));
  }
  // Any other storage error passes through unchanged, so callers can still match it.
  return err;
}

}  // namespace

Result<domain::entity::Transaction> WriteRuleEntry(
    const Context& ctx, const domain::repository::TransactionRepository& txns,
    const domain::Clock& clock, const RecurringRule& rule, CalendarDate date, int64_t amount) {
  domain::entity::Transaction entry = RuleEntry(clock, rule, date, amount);
  if (Error created = txns.Create(ctx, entry)) return Fail(Refused(created, rule));
  return entry;
}

// The records of `dates`: held (mode confirm), or written as entries in one
// go, many rows per statement.
Result<std::vector<domain::repository::DateRecord>> RecurringCatchUp::Due(
    const Context& tx, const RecurringRule& rule, const std::vector<CalendarDate>& dates) const {
  std::vector<domain::repository::DateRecord> records;
  records.reserve(dates.size());
  if (rule.mode == domain::entity::RuleMode::kConfirm) {
    for (const CalendarDate date : dates) {
      // A held date has no entry yet, hence the empty entry id; no transaction row is written in
      // this mode.
      records.push_back({date, OccurrenceState::kPending, std::nullopt});
    }
    return records;
  }
  std::vector<domain::entity::Transaction> entries;
  entries.reserve(dates.size());
  for (const CalendarDate date : dates) {
    entries.push_back(RuleEntry(clock_, rule, date, rule.amount));
  }
  if (Error created = txns_.CreateAll(tx, entries)) return Fail(Refused(created, rule));
  for (size_t i = 0; i < dates.size(); ++i) {
    // Reads the id that CreateAll left in each entry. Entries were built in the order of dates, so
    // index i pairs a date with its own entry.
    records.push_back({dates[i], OccurrenceState::kWritten, entries[i].id});
  }
  return records;
}

Result<CatchUpCount> RecurringCatchUp::CatchUp(const Context& ctx, int64_t rule_id) const {
  CatchUpCount count;
  // Read once before the transaction, so a run that crosses midnight keeps one end date.
  const CalendarDate today = domain::LocalToday(clock_);
  // Its statements write a few hundred rows each: a few MiB to undo at most.
  const Error err = writes_.RunMany(ctx, [&](const Context& tx) -> Error {
    // Clears anything an earlier run of this body left, so the return for a missing rule below
    // reports zeros.
    count = {};
    auto found = rules_.FindById(tx, rule_id);
    if (!found) return found.error();
    if (!*found) return {};
    const RecurringRule& rule = **found;
    // Read again inside the transaction, since the progress CatchUpAll saw may be outdated by now
    // and would lead to dates being written twice.
    auto last = rules_.LastDecided(tx, rule_id);
    if (!last) return last.error();
    const CalendarDate from = *last ? CalendarDate{(*last)->days + 1} : rule.schedule.start;
    std::vector<CalendarDate> dates;
    (void)domain::ForEachDate(rule.schedule, from, today, [&](CalendarDate date) {
      dates.push_back(date);
      // An empty error lets the walk go on to the next date.
      return Error();
    });
    auto records = Due(tx, rule, dates);
    if (!records) return records.error();
    const auto done = static_cast<int64_t>(dates.size());
    (rule.mode == domain::entity::RuleMode::kConfirm ? count.held : count.written) = done;
    // Uses the same tx as the entries, so both are kept or undone together. With nothing due the
    // list is empty.
    return rules_.Record(tx, rule_id, *records);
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
    // Cancelling returns an error instead of the report, but rules already caught up stay
    // committed.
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
