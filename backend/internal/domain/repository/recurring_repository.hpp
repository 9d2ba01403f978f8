#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/calendar_date.hpp"
#include "domain/entity/recurring_rule.hpp"
#include "domain/repository/record_repository.hpp"

namespace mavrel::domain::repository {

// A rule and the latest of its dates already written or decided (written,
// skipped or held as pending); nullopt when none is.
struct RuleProgress {
  entity::RecurringRule rule;
  std::optional<entity::CalendarDate> last_decided;
};

// One date of a rule held for the person to confirm or skip.
struct PendingOccurrence {
  entity::RecurringRule rule;
  entity::CalendarDate date;
};

// What became of one date of a rule: `txn_id` is the entry written, when
// one was.
struct DateRecord {
  entity::CalendarDate date;
  entity::OccurrenceState state;
  std::optional<int64_t> txn_id;
};

// Storage of recurring rules and of what became of each of their dates,
// keyed by (rule, date) so that no date is ever written twice. Every
// operation takes the caller's context first; a catch-up runs them inside
// one write transaction with the entries it writes.
// Deleting a rule deletes what is recorded of its dates too; the entries
// it wrote stay.
class RecurringRepository : public RecordRepository<entity::RecurringRule> {
 public:
  // The latest date of the rule already written or decided; nullopt when none is.
  virtual base::Result<std::optional<entity::CalendarDate>> LastDecided(const base::Context& ctx,
                                                                        int64_t rule_id) const = 0;
  // Every rule by id, each with its latest decided date.
  virtual base::Result<std::vector<RuleProgress>> List(const base::Context& ctx) const = 0;

  // Records what became of dates of the rule that have no record yet. A
  // second record of the same (rule, date) fails.
  virtual base::Error Record(const base::Context& ctx, int64_t rule_id,
                             std::span<const DateRecord> records) const = 0;
  // What became of the date; nullopt when nothing is recorded.
  virtual base::Result<std::optional<entity::OccurrenceState>> StateOf(
      const base::Context& ctx, int64_t rule_id, entity::CalendarDate date) const = 0;
  // Turns a pending date into `state` (written with `txn_id`, or skipped).
  virtual base::Error Decide(const base::Context& ctx, int64_t rule_id, entity::CalendarDate date,
                             entity::OccurrenceState state,
                             std::optional<int64_t> txn_id) const = 0;
  // Every pending date with its rule, oldest first (then by rule id).
  virtual base::Result<std::vector<PendingOccurrence>> ListPending(
      const base::Context& ctx) const = 0;
};

}  // namespace mavrel::domain::repository
