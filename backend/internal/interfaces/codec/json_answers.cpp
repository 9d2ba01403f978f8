/*
 * Writes categories, entries, statistics, budgets and the small error and count bodies as JSON.
 * Each overload lists its members in answer order, and the order matters because answers are
 * compared as text, for instance in the API tests. Renaming or moving a Member therefore changes
 * what clients receive.
 */
#include "interfaces/codec/json_answers.hpp"

#include "interfaces/codec/json_members.hpp"

namespace mavrel::interfaces::codec {

void AppendJson(JsonWriter& json, const domain::entity::Category& c) {
  AppendObject(json, {Member("id", c.id), Member("name", c.name), Member("type", c.type),
                      Member("parent_id", c.parent_id), Member("sort_order", c.sort_order),
                      Member("icon", c.icon), Member("created_at", c.created_at),
                      Member("updated_at", c.updated_at)});
}

void AppendJson(JsonWriter& json, const domain::entity::Transaction& t) {
  // "account_id" only when it has one: an entry without an account reads as
  // before.
  AppendObject(json,
               {Member("id", t.id), Member("type", t.type), Member("amount", t.amount),
                Member("category_id", t.category_id), Member("account_id", OrOmitted(t.account_id)),
                Member("note", t.note), Member("happened_at", t.happened_at),
                Member("created_at", t.created_at), Member("updated_at", t.updated_at)});
}

void AppendJson(JsonWriter& json, const domain::repository::TransactionPage& page) {
  // "items" before "total", the order clients have always received.
  json.BeginObject();
  json.Key("items");
  // The whole list goes to an AppendJson overload for its type, which must write the array,
  // brackets included, as the value of "items".
  AppendJson(json, page.items);
  json.Key("total");
  // The number of matches over all pages, so it can be larger than the number of items written
  // above.
  json.Int(page.total);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::MonthStat& m) {
  AppendObject(json,
               {Member("month", m.month), Member("income", m.income), Member("expense", m.expense),
                Member("net", m.net), Member("count", m.count)});
}

void AppendJson(JsonWriter& json, const application::Summary& s) {
  AppendObject(json, {Member("income", s.income), Member("expense", s.expense),
                      Member("net", s.net), Member("count", s.count)});
}

void AppendJson(JsonWriter& json, const application::CategoryStat& s) {
  AppendObject(json, {Member("category_id", s.category_id),
                      Member("category_name", s.category_name), Member("type", s.type),
                      Member("total_amount", s.total_amount), Member("count", s.count)});
}

// The month and the rollover are turned into text here: Text() gives the month's written form, and
// RolloverName the name of the rollover setting.
void AppendJson(JsonWriter& json, const domain::entity::BudgetSetting& s) {
  AppendObject(json, {Member("id", s.id), Member("category_id", s.category_id),
                      Member("amount", s.amount), Member("from_month", s.from_month.Text()),
                      Member("rollover", domain::entity::RolloverName(s.rollover)),
                      Member("created_at", s.created_at), Member("updated_at", s.updated_at)});
}

// Flattens two nested parts into one object: the amounts from "budget" to "remaining" come from
// the figures, the last three values from the pace. Clients do not see that split.
void AppendJson(JsonWriter& json, const application::BudgetLine& line) {
  const application::BudgetFigures& f = line.figures;
  AppendObject(
      json,
      {Member("category_id", line.category_id), Member("name", line.name),
       Member("budget", f.budget), Member("carried", f.carried), Member("available", f.available),
       Member("spent", f.spent), Member("remaining", f.remaining), Member("share", line.pace.share),
       Member("forecast", line.pace.forecast), Member("per_day_left", line.pace.per_day_left)});
}

void AppendJson(JsonWriter& json, const ErrorBody& body) {
  AppendObject(json, {Member("error", body.error)});
}

// The key itself comes from the body, so one type serves different answers: name "changed" with
// count 2 gives {"changed":2}.
void AppendJson(JsonWriter& json, const CountBody& body) {
  AppendObject(json, {Member(body.name, body.count)});
}

}  // namespace mavrel::interfaces::codec
