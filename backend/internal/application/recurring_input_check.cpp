/*
 * Converts a recurring request into a rule by parsing and range-checking one field after another,
 * stopping at the first that fails. RuleFromInput handles type and amount, lets ReadSchedule fill
 * the rule's schedule in place, then reads mode and time. The order of the checks decides which
 * error a request with several bad fields gets.
 */
#include "application/recurring_input_check.hpp"

#include "application/errors.hpp"
#include "base/calendar.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using base::Error;
using base::Fail;
using base::Result;
using domain::entity::CalendarDate;

constexpr int64_t kMaxEvery = 366;

// The date of `text`, refused with `invalid` when it is no date and with
// ErrRuleDateRange outside 1900–2100.
Result<CalendarDate> ReadDate(const std::string& text, const Error& invalid) {
  const auto date = domain::entity::ParseCalendarDate(text);
  if (!date) return Fail(invalid);
  // Both bounds are inclusive: 2100-12-31 passes and 2101-01-01 is refused.
  if (*date < CalendarDate{base::DaysFromCivil(1900, 1, 1)} ||
      *date > CalendarDate{base::DaysFromCivil(2100, 12, 31)}) {
    return Fail(ErrRuleDateRange());
  }
  return *date;
}

// The schedule's fields: start, every, unit, end and count.
Error ReadSchedule(const dto::RecurringInput& in, domain::entity::Schedule& s) {
  auto start = ReadDate(in.start_date, ErrRuleStartDate());
  if (!start) return start.error();
  s.start = *start;
  if (in.every < 1 || in.every > kMaxEvery) return ErrRuleEvery();
  s.every = in.every;
  const auto unit = domain::entity::ParseRepeatUnit(in.unit);
  if (!unit) return ErrRuleUnit();
  s.unit = *unit;
  // An empty text leaves the end unset. The start has to be read before this block, because the
  // end is compared with it; an end on the start day itself is accepted.
  if (!in.end_date.empty()) {
    auto end = ReadDate(in.end_date, ErrRuleEndDate());
    if (!end) return end.error();
    if (*end < s.start) return ErrRuleEndBeforeStart();
    s.end = *end;
  }
  // A missing count is stored as missing, while 0 is refused. End and count may both be given.
  if (in.count && *in.count < 1) return ErrRuleCount();
  s.count = in.count;
  return {};
}

}  // namespace

Result<domain::entity::RecurringRule> RuleFromInput(const dto::RecurringInput& in) {
  domain::entity::RecurringRule rule;
  const auto type = domain::entity::ParseEntryType(in.type);
  if (!type) return Fail(ErrTxnTypeInvalid());
  rule.type = *type;
  if (in.amount <= 0) return Fail(ErrAmountInvalid());
  if (in.amount > domain::entity::kMaxAmountFen) return Fail(ErrAmountTooLarge());
  rule.amount = in.amount;
  if (Error err = ReadSchedule(in, rule.schedule)) return Fail(err);
  const auto mode = domain::entity::ParseRuleMode(in.mode);
  if (!mode) return Fail(ErrRuleMode());
  rule.mode = *mode;
  const auto minute = domain::entity::ParseTimeOfDay(in.time);
  if (!minute) return Fail(ErrRuleTime());
  rule.minute_of_day = *minute;
  // Copied without a lookup, so an id that does not exist still yields a rule here.
  rule.account_id = in.account_id;
  rule.category_id = in.category_id;
  rule.note = in.note;
  return rule;
}

}  // namespace mavrel::application
