#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/dto/category_input.hpp"
#include "application/dto/transaction_input.hpp"
#include "domain/entity/time.hpp"
#include "domain/error.hpp"
#include "interfaces/handler/json_answers.hpp"
#include "interfaces/handler/json_writer.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::handler {

// The start of the message when a request body cannot be read.
inline constexpr std::string_view kBadBody = "请求体解析失败: ";

// Sends `status` with the content type "application/json; charset=utf-8"
// and `body` in one write; a failed write is ignored.
void writeJSONText(httpserver::ResponseWriter& w, int status, std::string_view body);

// Sends `value` as one JSON answer followed by a line feed.
template <class T>
void writeJSON(httpserver::ResponseWriter& w, int status, const T& value) {
  std::string body;
  JsonWriter json(body);
  AppendJSON(json, value);
  body += '\n';
  writeJSONText(w, status, body);
}

// Sends the error body {"error": message} with `status`.
void writeErr(httpserver::ResponseWriter& w, int status, std::string_view message);

// Reads the request body into a fresh record (see DecodeJSON).
domain::Error readJSON(const httpserver::Request& r, application::dto::CategoryInput& in);
domain::Error readJSON(const httpserver::Request& r, application::dto::TransactionInput& in);

// A base-10 signed 64-bit integer: optional "+" or "-", then digits.
struct ParsedInt {
  enum class Status { kOk, kSyntax, kRange };
  int64_t value = 0;  // 0 on a syntax fault, the nearest end of the range when out of it
  Status status = Status::kSyntax;
  bool ok() const { return status == Status::kOk; }
};
ParsedInt parseInt64(std::string_view text);

// The path value id; nullopt when it is not a signed 64-bit decimal integer.
std::optional<int64_t> parseID(const httpserver::Request& r);
// A date parameter YYYY-MM-DD as midnight in the server's local zone;
// nullopt for another form or a day that does not exist.
std::optional<domain::entity::Time> parseDate(std::string_view text);
// The same calendar date at 23:59:59.999999999, local time.
domain::entity::Time endOfDay(const domain::entity::Time& t);
// The status for an error of a create or update use case.
int httpErrorToStatus(const domain::Error& err);

}  // namespace mavrel::interfaces::handler
