/*
 * Keeps the rules for recurring entries and the decisions on their dates. Create and Update turn
 * the request into a checked rule with Read, store it and hand it to the catch-up, which may write
 * entries at once. Confirm and Skip settle one pending date through DecideOnce. These changes, and
 * Delete, each run in one write transaction, and the callbacks pass its context tx, not the outer
 * ctx, to the calls they make. List, Pending and Upcoming read without opening one.
 */
#include "application/recurring_app.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "application/errors.hpp"
#include "application/recurring_input_check.hpp"
#include "domain/entity/money.hpp"
#include "domain/recurrence.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::CalendarDate;
using domain::entity::RecurringRule;
using domain::repository::PendingOccurrence;

constexpr int64_t kMaxUpcomingDays = 400;

}  // namespace

Error RecurringApp::CheckAccount(const Context& ctx,
                                 const std::optional<int64_t>& account_id) const {
  // An empty Error means success and tests false, which is why callers write `if (Error err =
  // ...)` for the failing case.
  if (!account_id) return {};
  auto found = accounts_.FindById(ctx, *account_id);
  if (!found) return found.error();
  return *found ? Error() : WithId(ErrTxnAccountNotFound(), *account_id);
}

Result<RecurringRule> RecurringApp::Read(const Context& ctx, const dto::RecurringInput& in) const {
  auto rule = RuleFromInput(in);
  if (!rule) return rule;
  // The account is checked before the category, so a request with both missing is refused for its
  // account.
  if (Error err = CheckAccount(ctx, rule->account_id)) return Fail(err);
  auto category = categories_.FindById(ctx, rule->category_id);
  if (!category) return Fail(category.error());
  if (!*category) return Fail(WithId(ErrTxnCategoryNotFound(), rule->category_id));
  if ((*category)->type != domain::entity::EntryTypeName(rule->type)) {
    return Fail(ErrRuleCategoryType());
  }
  return rule;
}

// The rule must already be stored under the same context, because the catch-up is given its id
// alone.
Result<SavedRule> RecurringApp::CaughtUp(const Context& ctx, RecurringRule rule) const {
  auto count = catch_up_.CatchUp(ctx, rule.id);
  if (!count) return Fail(count.error());
  return SavedRule{std::move(rule), count->written};
}

Result<SavedRule> RecurringApp::Create(const Context& ctx, const dto::RecurringInput& in) const {
  // A placeholder failure, since a Result has to hold something before the callback fills it in.
  Result<SavedRule> saved = Fail(Error());
  // The rule and its first catch-up are one change: a refused entry leaves no rule behind.
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto rule = Read(tx, in);
    if (!rule) return rule.error();
    rule->created_at = rule->updated_at = clock_.Now();
    if (Error created = rules_.Create(tx, *rule)) return created;
    // The error is returned from the callback as well as kept in `saved`, so that the transaction
    // learns of the failure.
    saved = CaughtUp(tx, std::move(*rule));
    return saved ? Error() : saved.error();
  });
  if (err) return Fail(err);
  return saved;
}

Result<SavedRule> RecurringApp::Update(const Context& ctx, int64_t id,
                                       const dto::RecurringInput& in) const {
  Result<SavedRule> saved = Fail(Error());
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto found = rules_.FindById(tx, id);
    if (!found) return found.error();
    // Looked up before the input is read, so an unknown id is reported even when the fields are
    // wrong too.
    if (!*found) return WithId(ErrRecurringRuleNotFound(), id);
    auto rule = Read(tx, in);
    if (!rule) return rule.error();
    // The rule comes fresh from the request, so its id and creation time are set here from the
    // stored one.
    rule->id = id;
    rule->created_at = (*found)->created_at;
    rule->updated_at = clock_.Now();
    if (Error updated = rules_.Update(tx, *rule)) return updated;
    saved = CaughtUp(tx, std::move(*rule));
    return saved ? Error() : saved.error();
  });
  if (err) return Fail(err);
  return saved;
}

Error RecurringApp::Delete(const Context& ctx, int64_t id) const {
  return writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto found = rules_.FindById(tx, id);
    if (!found) return found.error();
    if (!*found) return WithId(ErrRecurringRuleNotFound(), id);
    return rules_.Delete(tx, id);
  });
}

Result<std::vector<RecurringRule>> RecurringApp::List(const Context& ctx) const {
  auto listed = rules_.List(ctx);
  if (!listed) return Fail(listed.error());
  std::vector<RecurringRule> rules;
  rules.reserve(listed->size());
  // Only the rule is handed on; the decided date that comes with it is dropped.
  for (auto& progress : *listed) rules.push_back(std::move(progress.rule));
  return rules;
}

Result<std::vector<PendingOccurrence>> RecurringApp::Pending(const Context& ctx) const {
  return rules_.ListPending(ctx);
}

Result<UpcomingDates> RecurringApp::Upcoming(const Context& ctx, int64_t days) const {
  if (days < 1 || days > kMaxUpcomingDays) return Fail(ErrUpcomingDays());
  auto listed = rules_.List(ctx);
  if (!listed) return Fail(listed.error());
  const CalendarDate today = domain::LocalToday(clock_);
  const CalendarDate last{today.days + days};
  UpcomingDates upcoming;
  for (auto& [rule, decided] : *listed) {
    // Dates up to the last decided one are left out. With today 1 March and decided 1 March the
    // walk starts on 2 March; with decided 20 February it starts today.
    const CalendarDate from = decided ? std::max(today, CalendarDate{decided->days + 1}) : today;
    const size_t before = upcoming.dates.size();
    // The place the rule will take in `rules` if it has a date. The rule is pushed only after its
    // dates, and only when there are some, so the index must be taken now and no other push may
    // come between.
    const size_t index = upcoming.rules.size();
    (void)domain::ForEachDate(rule.schedule, from, last, [&](CalendarDate date) {
      upcoming.dates.push_back({index, date});
      return Error();
    });
    // Each rule is held once, however many dates it has.
    if (upcoming.dates.size() > before) upcoming.rules.push_back(std::move(rule));
  }
  // The rules come by id, so a stable sort by date keeps the rule order within a date.
  std::stable_sort(upcoming.dates.begin(), upcoming.dates.end(),
                   [](const auto& a, const auto& b) { return a.date < b.date; });
  return upcoming;
}

// The state is read in the same write transaction that records the decision, so the check and the
// change stand or fall together. `decide` must itself move the date out of the pending state,
// otherwise the date could be decided again.
Error RecurringApp::DecideOnce(
    const Context& ctx, int64_t rule_id, CalendarDate date,
    const std::function<Error(const Context&, const RecurringRule&)>& decide) const {
  return writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto state = rules_.StateOf(tx, rule_id, date);
    if (!state) return state.error();
    auto rule = rules_.FindById(tx, rule_id);
    if (!rule) return rule.error();
    // A date without a state and a rule that does not exist give the same error, with the rule id
    // and the date in its text.
    if (!*state || !*rule) {
      return Error::Wrap(ErrOccurrenceNotFound(),
                         fmt::format("{}: {} {}", ErrOccurrenceNotFound().Text(), rule_id,
                                     domain::entity::FormatCalendarDate(date)));
    }
    if (**state != domain::entity::OccurrenceState::kPending) return ErrOccurrenceDecided();
    return decide(tx, **rule);
  });
}

Result<domain::entity::Transaction> RecurringApp::Confirm(const Context& ctx, int64_t rule_id,
                                                          CalendarDate date,
                                                          std::optional<int64_t> amount) const {
  // The amount is checked before the date is looked at, so a zero amount is refused as such even
  // for a date already decided.
  if (amount && *amount <= 0) return Fail(ErrAmountInvalid());
  if (amount && *amount > domain::entity::kMaxAmountFen) return Fail(ErrAmountTooLarge());
  domain::entity::Transaction entry;
  const Error err =
      DecideOnce(ctx, rule_id, date, [&](const Context& tx, const RecurringRule& rule) {
        // Without an amount in the request the entry takes the rule's own.
        auto written = WriteRuleEntry(tx, txns_, clock_, rule, date, amount.value_or(rule.amount));
        if (!written) return written.error();
        entry = std::move(*written);
        // The id is read from `entry`, as `*written` has just been moved from. An error here goes
        // back through the transaction, and Confirm then returns that error instead of the entry.
        return rules_.Decide(tx, rule_id, date, domain::entity::OccurrenceState::kWritten,
                             entry.id);
      });
  if (err) return Fail(err);
  return entry;
}

// The date is recorded as skipped with no entry id, and stays on record as decided, so a later
// Confirm is refused.
Error RecurringApp::Skip(const Context& ctx, int64_t rule_id, CalendarDate date) const {
  return DecideOnce(ctx, rule_id, date, [&](const Context& tx, const RecurringRule&) {
    return rules_.Decide(tx, rule_id, date, domain::entity::OccurrenceState::kSkipped,
                         std::nullopt);
  });
}

}  // namespace mavrel::application
