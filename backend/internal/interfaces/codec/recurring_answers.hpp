#pragma once

#include <functional>
#include <vector>

#include "application/recurring_app.hpp"
#include "domain/entity/recurring_rule.hpp"
#include "domain/repository/recurring_repository.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// A rule: {"id", "type", "amount", "category_id", "account_id" (null when
// none), "note", "start_date", "every", "unit", "end_date", "count" (null
// when none), "mode", "time" ("HH:MM"), "created_at", "updated_at"}.
void AppendJson(JsonWriter& json, const domain::entity::RecurringRule& rule);
// The rules as an array ([] when none).
void AppendJson(JsonWriter& json, const std::vector<domain::entity::RecurringRule>& rules);
// A saved rule: the rule's members followed by "written".
void AppendJson(JsonWriter& json, const application::SavedRule& saved);
// Dates of rules, pending or to come, as an array of {"rule_id", "date",
// "type", "amount", "category_id", "account_id", "note"}.
void AppendJson(JsonWriter& json, const std::vector<domain::repository::PendingOccurrence>& dates);
// The dates to come, in the same form. `spill`, when given, is called
// between dates, where the caller may hand on and clear what the writer's
// string holds so far.
void AppendJson(JsonWriter& json, const application::UpcomingDates& upcoming,
                const std::function<void()>& spill = nullptr);

}  // namespace mavrel::interfaces::codec
