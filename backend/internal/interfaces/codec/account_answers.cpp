#include "interfaces/codec/account_answers.hpp"

#include <optional>

namespace mavrel::interfaces::codec {
namespace {

void Member(JsonWriter& json, std::string_view key, const std::optional<int64_t>& value) {
  json.Key(key);
  if (value) {
    json.Int(*value);
  } else {
    json.Null();
  }
}

void Member(JsonWriter& json, std::string_view key, int64_t value) {
  json.Key(key);
  json.Int(value);
}

void AppendStatement(JsonWriter& json, const application::Statement& s) {
  json.BeginObject();
  json.Key("start");
  json.String(application::FormatDate(s.dates.start));
  json.Key("end");
  json.String(application::FormatDate(s.dates.end));
  json.Key("due");
  if (s.dates.due) {
    json.String(application::FormatDate(*s.dates.due));
  } else {
    json.Null();
  }
  Member(json, "amount", s.amount);
  json.EndObject();
}

}  // namespace

void AppendJson(JsonWriter& json, const application::AccountView& view) {
  const domain::entity::Account& a = view.account;
  json.BeginObject();
  Member(json, "id", a.id);
  json.Key("name");
  json.String(a.name);
  json.Key("kind");
  json.String(domain::entity::AccountKindName(a.kind));
  Member(json, "opening_balance", a.opening_balance);
  Member(json, "credit_limit", a.credit_limit);
  Member(json, "statement_day", a.statement_day);
  Member(json, "due_day", a.due_day);
  Member(json, "sort_order", a.sort_order);
  json.Key("archived");
  json.Bool(a.archived);
  Member(json, "balance", view.balance);
  json.Key("created_at");
  json.Time(a.created_at);
  json.Key("updated_at");
  json.Time(a.updated_at);
  if (view.owed) Member(json, "owed", *view.owed);
  if (view.available) Member(json, "available", *view.available);
  if (view.statement) {
    json.Key("statement");
    AppendStatement(json, *view.statement);
  }
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::entity::Transfer& t) {
  json.BeginObject();
  Member(json, "id", t.id);
  Member(json, "from_account_id", t.from_account_id);
  Member(json, "to_account_id", t.to_account_id);
  Member(json, "amount", t.amount);
  Member(json, "fee", t.fee);
  Member(json, "fee_transaction_id", t.fee_transaction_id);
  json.Key("note");
  json.String(t.note);
  json.Key("happened_at");
  json.Time(t.happened_at);
  json.Key("created_at");
  json.Time(t.created_at);
  json.Key("updated_at");
  json.Time(t.updated_at);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::repository::TransferPage& page) {
  json.BeginObject();
  json.Key("items");
  json.BeginArray();
  for (const auto& t : page.items) AppendJson(json, t);
  json.EndArray();
  Member(json, "total", page.total);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::entity::Adjustment& a) {
  json.BeginObject();
  Member(json, "id", a.id);
  Member(json, "account_id", a.account_id);
  Member(json, "amount", a.amount);
  json.Key("note");
  json.String("余额调整");
  json.Key("happened_at");
  json.Time(a.happened_at);
  json.Key("created_at");
  json.Time(a.created_at);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::NetWorthMonth& m) {
  json.BeginObject();
  json.Key("month");
  json.String(m.month);
  Member(json, "assets", m.assets);
  Member(json, "liabilities", m.liabilities);
  Member(json, "net", m.net);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const BalanceAtBody& body) {
  json.BeginObject();
  Member(json, "account_id", body.account_id);
  json.Key("at");
  json.String(body.at);
  Member(json, "balance", body.balance);
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
