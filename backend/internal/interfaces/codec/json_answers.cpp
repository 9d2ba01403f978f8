#include "interfaces/codec/json_answers.hpp"

namespace mavrel::interfaces::codec {

void AppendJson(JsonWriter& json, const domain::entity::Category& c) {
  json.BeginObject();
  json.Key("id");
  json.Int(c.id);
  json.Key("name");
  json.String(c.name);
  json.Key("type");
  json.String(c.type);
  json.Key("parent_id");
  if (c.parent_id) {
    json.Int(*c.parent_id);
  } else {
    json.Null();
  }
  json.Key("sort_order");
  json.Int(c.sort_order);
  json.Key("icon");
  json.String(c.icon);
  json.Key("created_at");
  json.Time(c.created_at);
  json.Key("updated_at");
  json.Time(c.updated_at);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::entity::Transaction& t) {
  json.BeginObject();
  json.Key("id");
  json.Int(t.id);
  json.Key("type");
  json.String(t.type);
  json.Key("amount");
  json.Int(t.amount);
  json.Key("category_id");
  json.Int(t.category_id);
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

void AppendJson(JsonWriter& json, const domain::repository::TransactionPage& page) {
  // "items" before "total", the order clients have always received.
  json.BeginObject();
  json.Key("items");
  AppendJson(json, page.items);
  json.Key("total");
  json.Int(page.total);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::service::MonthStat& m) {
  json.BeginObject();
  json.Key("month");
  json.String(m.month);
  json.Key("income");
  json.Int(m.income);
  json.Key("expense");
  json.Int(m.expense);
  json.Key("net");
  json.Int(m.net);
  json.Key("count");
  json.Int(m.count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::service::Summary& s) {
  json.BeginObject();
  json.Key("income");
  json.Int(s.income);
  json.Key("expense");
  json.Int(s.expense);
  json.Key("net");
  json.Int(s.net);
  json.Key("count");
  json.Int(s.count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const domain::service::CategoryStat& s) {
  json.BeginObject();
  json.Key("category_id");
  json.Int(s.category_id);
  json.Key("category_name");
  json.String(s.category_name);
  json.Key("type");
  json.String(s.type);
  json.Key("total_amount");
  json.Int(s.total_amount);
  json.Key("count");
  json.Int(s.count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const ErrorBody& body) {
  json.BeginObject();
  json.Key("error");
  json.String(body.error);
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
