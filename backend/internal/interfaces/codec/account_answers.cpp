/*
 * Writes the answers about accounts, transfers, adjustments and net worth as JSON. Flat records go
 * through AppendObject in one call; the account and the transfer page open their object by hand,
 * because they contain a nested object or array. Keys appear in the order listed here, so moving a
 * Member changes the answer's text.
 */
#include "interfaces/codec/account_answers.hpp"

#include "interfaces/codec/json_members.hpp"

namespace mavrel::interfaces::codec {
namespace {

void AppendStatement(JsonWriter& json, const application::Statement& s) {
  // The due date is optional, and it is passed without OrOmitted, so unlike "owed" it is not
  // marked for omission when absent.
  const std::optional<std::string> due =
      s.dates.due ? std::optional(application::FormatDate(*s.dates.due)) : std::nullopt;
  AppendObject(json, {Member("start", application::FormatDate(s.dates.start)),
                      Member("end", application::FormatDate(s.dates.end)), Member("due", due),
                      Member("amount", s.amount)});
}

}  // namespace

void AppendJson(JsonWriter& json, const application::AccountView& view) {
  const domain::entity::Account& a = view.account;
  json.BeginObject();
  // AppendMembers writes into the object already open, which leaves room for "statement" before
  // EndObject. The values wrapped in OrOmitted lose their key when they are empty.
  AppendMembers(
      json, {Member("id", a.id), Member("name", a.name),
             Member("kind", domain::entity::AccountKindName(a.kind)),
             Member("opening_balance", a.opening_balance), Member("credit_limit", a.credit_limit),
             Member("statement_day", a.statement_day), Member("due_day", a.due_day),
             Member("sort_order", a.sort_order), Member("archived", a.archived),
             Member("balance", view.balance), Member("created_at", a.created_at),
             Member("updated_at", a.updated_at), Member("owed", OrOmitted(view.owed)),
             Member("available", OrOmitted(view.available))});
  // The key is written inside the check, since a key without a value would make the JSON invalid.
  if (view.statement) {
    json.Key("statement");
    AppendStatement(json, *view.statement);
  }
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::entity::Transfer& t) {
  AppendObject(json, {Member("id", t.id), Member("from_account_id", t.from_account_id),
                      Member("to_account_id", t.to_account_id), Member("amount", t.amount),
                      Member("fee", t.fee), Member("fee_transaction_id", t.fee_transaction_id),
                      Member("note", t.note), Member("happened_at", t.happened_at),
                      Member("created_at", t.created_at), Member("updated_at", t.updated_at)});
}

// The total is taken from the page, not counted from the items, so it can exceed the length of the
// array.
void AppendJson(JsonWriter& json, const domain::repository::TransferPage& page) {
  json.BeginObject();
  json.Key("items");
  json.BeginArray();
  for (const auto& t : page.items) AppendJson(json, t);
  json.EndArray();
  AppendMembers(json, {Member("total", page.total)});
  json.EndObject();
}

// An adjustment's note is a fixed text written here, not a field of the entity.
void AppendJson(JsonWriter& json, const domain::entity::Adjustment& a) {
  AppendObject(json, {Member("id", a.id), Member("account_id", a.account_id),
                      Member("amount", a.amount), Member("note", "余额调整"),
                      Member("happened_at", a.happened_at), Member("created_at", a.created_at)});
}

void AppendJson(JsonWriter& json, const application::NetWorthMonth& m) {
  AppendObject(json, {Member("month", m.month), Member("assets", m.assets),
                      Member("liabilities", m.liabilities), Member("net", m.net)});
}

void AppendJson(JsonWriter& json, const BalanceAtBody& body) {
  AppendObject(json, {Member("account_id", body.account_id), Member("at", body.at),
                      Member("balance", body.balance)});
}

}  // namespace mavrel::interfaces::codec
