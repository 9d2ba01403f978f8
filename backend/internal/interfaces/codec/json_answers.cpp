#include "interfaces/codec/json_answers.hpp"

#include <optional>
#include <utility>

namespace mavrel::interfaces::codec {
namespace {

// The four figures a summary and a month share, as members of the object
// being written.
void AppendFigures(JsonWriter& json, int64_t income, int64_t expense, int64_t net, int64_t count) {
  json.Key("income");
  json.Int(income);
  json.Key("expense");
  json.Int(expense);
  json.Key("net");
  json.Int(net);
  json.Key("count");
  json.Int(count);
}

// An integer, or null when absent.
void AppendOptional(JsonWriter& json, const std::optional<int64_t>& value) {
  if (value) {
    json.Int(*value);
  } else {
    json.Null();
  }
}

}  // namespace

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

void AppendJson(JsonWriter& json, const application::MonthStat& m) {
  json.BeginObject();
  json.Key("month");
  json.String(m.month);
  AppendFigures(json, m.income, m.expense, m.net, m.count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::Summary& s) {
  json.BeginObject();
  AppendFigures(json, s.income, s.expense, s.net, s.count);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::CategoryStat& s) {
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

void AppendJson(JsonWriter& json, const domain::entity::BudgetSetting& s) {
  json.BeginObject();
  json.Key("id");
  json.Int(s.id);
  json.Key("category_id");
  AppendOptional(json, s.category_id);
  json.Key("amount");
  json.Int(s.amount);
  json.Key("from_month");
  json.String(s.from_month.Text());
  json.Key("rollover");
  json.String(domain::entity::RolloverName(s.rollover));
  json.Key("created_at");
  json.Time(s.created_at);
  json.Key("updated_at");
  json.Time(s.updated_at);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const application::BudgetLine& line) {
  const application::BudgetFigures& f = line.figures;
  json.BeginObject();
  json.Key("category_id");
  AppendOptional(json, line.category_id);
  json.Key("name");
  json.String(line.name);
  for (const auto& [key, value] : {std::pair{"budget", f.budget}, std::pair{"carried", f.carried},
                                   std::pair{"available", f.available}, std::pair{"spent", f.spent},
                                   std::pair{"remaining", f.remaining}}) {
    json.Key(key);
    json.Int(value);
  }
  json.Key("share");
  if (line.pace.share) {
    json.Number(*line.pace.share);
  } else {
    json.Null();
  }
  json.Key("forecast");
  AppendOptional(json, line.pace.forecast);
  json.Key("per_day_left");
  json.Int(line.pace.per_day_left);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const ErrorBody& body) {
  json.BeginObject();
  json.Key("error");
  json.String(body.error);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const CountBody& body) {
  json.BeginObject();
  json.Key(body.name);
  json.Int(body.count);
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
