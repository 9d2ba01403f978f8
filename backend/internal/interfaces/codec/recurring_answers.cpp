/*
 * Writes recurring rules and their due dates as JSON objects and arrays through a JsonWriter. The
 * AppendJson overloads open and close the brackets, while shared helpers add the members, so a
 * rule, a saved rule and a date all carry the entry fields in the same order. Upcoming dates take
 * another path: the fields of each rule are rendered to text once and then inserted into each of
 * its dates.
 */
#include "interfaces/codec/recurring_answers.hpp"

#include <optional>
#include <string>
#include <vector>

namespace mavrel::interfaces::codec {
namespace {

using domain::entity::FormatCalendarDate;

// An absent value is written as null, so the key before it still has a value.
void NullableInt(JsonWriter& json, const std::optional<int64_t>& value) {
  if (value) {
    json.Int(*value);
  } else {
    json.Null();
  }
}

// What an entry of the rule would hold: type, amount, category, account, note.
void AppendEntryFields(JsonWriter& json, const domain::entity::RecurringRule& rule) {
  json.Key("type");
  json.String(domain::entity::EntryTypeName(rule.type));
  json.Key("amount");
  json.Int(rule.amount);
  json.Key("category_id");
  json.Int(rule.category_id);
  json.Key("account_id");
  NullableInt(json, rule.account_id);
  json.Key("note");
  json.String(rule.note);
}

// The rule's members, inside an object the caller opens and closes.
void AppendRuleMembers(JsonWriter& json, const domain::entity::RecurringRule& rule) {
  const domain::entity::Schedule& s = rule.schedule;
  json.Key("id");
  json.Int(rule.id);
  AppendEntryFields(json, rule);
  json.Key("start_date");
  json.String(FormatCalendarDate(s.start));
  json.Key("every");
  json.Int(s.every);
  json.Key("unit");
  json.String(domain::entity::RepeatUnitName(s.unit));
  json.Key("end_date");
  // A rule without an end date still carries the member, as null.
  if (s.end) {
    json.String(FormatCalendarDate(*s.end));
  } else {
    json.Null();
  }
  json.Key("count");
  NullableInt(json, s.count);
  json.Key("mode");
  json.String(domain::entity::RuleModeName(rule.mode));
  json.Key("time");
  json.String(domain::entity::FormatTimeOfDay(rule.minute_of_day));
  json.Key("created_at");
  json.Time(rule.created_at);
  json.Key("updated_at");
  json.Time(rule.updated_at);
}

// One date of a rule: {"rule_id", "date", then the entry's fields}.
void AppendDate(JsonWriter& json, const domain::entity::RecurringRule& rule,
                domain::entity::CalendarDate date) {
  json.BeginObject();
  json.Key("rule_id");
  json.Int(rule.id);
  json.Key("date");
  json.String(FormatCalendarDate(date));
  AppendEntryFields(json, rule);
  json.EndObject();
}

}  // namespace

void AppendJson(JsonWriter& json, const domain::entity::RecurringRule& rule) {
  json.BeginObject();
  AppendRuleMembers(json, rule);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const std::vector<domain::entity::RecurringRule>& rules) {
  json.BeginArray();
  for (const auto& rule : rules) AppendJson(json, rule);
  json.EndArray();
}

void AppendJson(JsonWriter& json, const application::SavedRule& saved) {
  json.BeginObject();
  // The helper leaves the object open, so `written` can follow the rule's own members.
  AppendRuleMembers(json, saved.rule);
  json.Key("written");
  json.Int(saved.written);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const std::vector<domain::repository::PendingOccurrence>& dates) {
  json.BeginArray();
  for (const auto& due : dates) AppendDate(json, due.rule, due.date);
  json.EndArray();
}

void AppendJson(JsonWriter& json, const application::UpcomingDates& upcoming,
                const std::function<void()>& spill) {
  // A rule's entry fields are written once, then repeated for each of its
  // dates: a daily rule has hundreds.
  std::vector<std::string> fields(upcoming.rules.size());
  // Each writer starts with its first-element flag set, so the text begins at `"type"` with no
  // comma; Members adds the comma when the text is inserted after the date.
  for (size_t i = 0; i < fields.size(); ++i) {
    JsonWriter rule_json(fields[i]);
    AppendEntryFields(rule_json, upcoming.rules[i]);
  }
  json.BeginArray();
  for (const auto& due : upcoming.dates) {
    json.BeginObject();
    json.Key("rule_id");
    // `due.rule` is an index into `rules`, not the rule's id, and must be below its size: index 0
    // may have id 4.
    json.Int(upcoming.rules[due.rule].id);
    json.Key("date");
    json.String(FormatCalendarDate(due.date));
    json.Members(fields[due.rule]);
    json.EndObject();
    // Called after each complete object, and only if given, since calling an empty std::function
    // throws.
    if (spill) spill();
  }
  json.EndArray();
}

}  // namespace mavrel::interfaces::codec
