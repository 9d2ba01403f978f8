#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "application/budget_app.hpp"
#include "application/statistics_app.hpp"
#include "domain/entity/budget_setting.hpp"
#include "domain/entity/category.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// The error body of every failure answer: {"error": message}.
struct ErrorBody {
  std::string_view error;
};

// The answer of a change that reports how many it touched: {name: count},
// as {"moved": 3}.
struct CountBody {
  std::string_view name;
  int64_t count = 0;
};

// The JSON forms of the API's answers: records as objects with every field
// in declaration order; lists as arrays ([] when empty); the listing page as
// {"items": [...], "total": n}.
void AppendJson(JsonWriter& json, const domain::entity::Category& category);
void AppendJson(JsonWriter& json, const domain::entity::Transaction& txn);
void AppendJson(JsonWriter& json, const domain::repository::TransactionPage& page);
void AppendJson(JsonWriter& json, const application::Summary& summary);
void AppendJson(JsonWriter& json, const application::CategoryStat& stat);
void AppendJson(JsonWriter& json, const application::MonthStat& stat);
// A budget setting: {"id", "category_id" (null: all spending), "amount",
// "from_month", "rollover", "created_at", "updated_at"}.
void AppendJson(JsonWriter& json, const domain::entity::BudgetSetting& setting);
// A budget in a month: {"category_id", "name", "budget", "carried",
// "available", "spent", "remaining", "share" (null when nothing is
// available), "forecast" (null but in the current month), "per_day_left"}.
void AppendJson(JsonWriter& json, const application::BudgetLine& line);
void AppendJson(JsonWriter& json, const ErrorBody& body);
void AppendJson(JsonWriter& json, const CountBody& body);

template <class T>
void AppendJson(JsonWriter& json, const std::vector<T>& list) {
  json.BeginArray();
  for (const T& item : list) AppendJson(json, item);
  json.EndArray();
}

}  // namespace mavrel::interfaces::codec
