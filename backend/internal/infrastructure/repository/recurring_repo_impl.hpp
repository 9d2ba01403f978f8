#pragma once

#include "domain/repository/recurring_repository.hpp"
#include "infrastructure/db/database.hpp"
#include "infrastructure/repository/record_repo.hpp"

namespace mavrel::infrastructure::repository {

// RecurringRepository over the tables "recurring_rules" and
// "recurring_occurrences". Shares the database handle, which it does not
// own; keeps no state of its own. Dates are stored as "YYYY-MM-DD", so
// their text order is their order.
class RecurringRepo final
    : public RecordRepo<domain::repository::RecurringRepository, domain::entity::RecurringRule> {
 public:
  explicit RecurringRepo(db::Database& db);

  base::Result<std::optional<domain::entity::CalendarDate>> LastDecided(
      const base::Context& ctx, int64_t rule_id) const override;
  // One query: each rule's latest date is one seek in the key of its dates.
  base::Result<std::vector<domain::repository::RuleProgress>> List(
      const base::Context& ctx) const override;

  // Many dates per INSERT.
  base::Error Record(const base::Context& ctx, int64_t rule_id,
                     std::span<const domain::repository::DateRecord> records) const override;
  base::Result<std::optional<domain::entity::OccurrenceState>> StateOf(
      const base::Context& ctx, int64_t rule_id, domain::entity::CalendarDate date) const override;
  base::Error Decide(const base::Context& ctx, int64_t rule_id, domain::entity::CalendarDate date,
                     domain::entity::OccurrenceState state,
                     std::optional<int64_t> txn_id) const override;
  // Reads the partial index of pending dates, in its order.
  base::Result<std::vector<domain::repository::PendingOccurrence>> ListPending(
      const base::Context& ctx) const override;
};

}  // namespace mavrel::infrastructure::repository
