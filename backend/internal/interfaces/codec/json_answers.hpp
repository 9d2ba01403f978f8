#pragma once

#include <string_view>
#include <vector>

#include "domain/entity/category.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "domain/service/statistics.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// The error body of every failure answer: {"error": message}.
struct ErrorBody {
  std::string_view error;
};

// The JSON forms of the API's answers: records as objects with every field
// in declaration order; lists as arrays ([] when empty); the listing page as
// {"items": [...], "total": n}.
void AppendJSON(JsonWriter& json, const domain::entity::Category& category);
void AppendJSON(JsonWriter& json, const domain::entity::Transaction& txn);
void AppendJSON(JsonWriter& json, const domain::repository::TransactionPage& page);
void AppendJSON(JsonWriter& json, const domain::service::Summary& summary);
void AppendJSON(JsonWriter& json, const domain::service::CategoryStat& stat);
void AppendJSON(JsonWriter& json, const ErrorBody& body);

template <class T>
void AppendJSON(JsonWriter& json, const std::vector<T>& list) {
  json.BeginArray();
  for (const T& item : list) AppendJSON(json, item);
  json.EndArray();
}

}  // namespace mavrel::interfaces::codec
