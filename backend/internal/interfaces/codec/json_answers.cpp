#include "interfaces/codec/json_answers.hpp"

namespace mavrel::interfaces::codec {

void AppendJSON(JsonWriter& json, const domain::entity::Category& c) {
  json.BeginObject();
  json.Key("id");
  json.Int(c.ID);
  json.Key("name");
  json.String(c.Name);
  json.Key("type");
  json.String(c.Type);
  json.Key("parent_id");
  if (c.ParentID) {
    json.Int(*c.ParentID);
  } else {
    json.Null();
  }
  json.Key("sort_order");
  json.Int(c.SortOrder);
  json.Key("icon");
  json.String(c.Icon);
  json.Key("created_at");
  json.Time(c.CreatedAt);
  json.Key("updated_at");
  json.Time(c.UpdatedAt);
  json.EndObject();
}

void AppendJSON(JsonWriter& json, const domain::entity::Transaction& t) {
  json.BeginObject();
  json.Key("id");
  json.Int(t.ID);
  json.Key("type");
  json.String(t.Type);
  json.Key("amount");
  json.Int(t.Amount);
  json.Key("category_id");
  json.Int(t.CategoryID);
  json.Key("note");
  json.String(t.Note);
  json.Key("happened_at");
  json.Time(t.HappenedAt);
  json.Key("created_at");
  json.Time(t.CreatedAt);
  json.Key("updated_at");
  json.Time(t.UpdatedAt);
  json.EndObject();
}

void AppendJSON(JsonWriter& json, const domain::repository::TransactionPage& page) {
  // Built from a key-to-value map, so members sorted by key.
  json.BeginObject();
  json.Key("items");
  AppendJSON(json, page.Items);
  json.Key("total");
  json.Int(page.Total);
  json.EndObject();
}

void AppendJSON(JsonWriter& json, const domain::service::Summary& s) {
  json.BeginObject();
  json.Key("income");
  json.Int(s.Income);
  json.Key("expense");
  json.Int(s.Expense);
  json.Key("net");
  json.Int(s.Net);
  json.Key("count");
  json.Int(s.Count);
  json.EndObject();
}

void AppendJSON(JsonWriter& json, const domain::service::CategoryStat& s) {
  json.BeginObject();
  json.Key("category_id");
  json.Int(s.CategoryID);
  json.Key("category_name");
  json.String(s.CategoryName);
  json.Key("type");
  json.String(s.Type);
  json.Key("total_amount");
  json.Int(s.TotalAmount);
  json.Key("count");
  json.Int(s.Count);
  json.EndObject();
}

void AppendJSON(JsonWriter& json, const ErrorBody& body) {
  json.BeginObject();
  json.Key("error");
  json.String(body.error);
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
