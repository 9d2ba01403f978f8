#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/clock.hpp"
#include "domain/entity/time.hpp"
#include "domain/repository/transaction_filter.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// The start of the message when a request body cannot be read.
inline constexpr std::string_view kBadBody = "请求体解析失败: ";
// The answers to a start or end date that is not a real YYYY-MM-DD day.
inline constexpr std::string_view kBadStart = "非法 start 日期";
inline constexpr std::string_view kBadEnd = "非法 end 日期";

// A base-10 signed 64-bit integer: optional "+" or "-", then digits.
struct ParsedInt {
  enum class Status { kOk, kSyntax, kRange };
  int64_t value = 0;  // 0 on a syntax fault, the nearest end of the range when out of it
  Status status = Status::kSyntax;
  bool ok() const { return status == Status::kOk; }
};
// Reads a query or path parameter as a decimal integer; never fails, the
// status tells what was wrong.
ParsedInt ParseDecimalParam(std::string_view text);

// The path value id; nullopt when it is not a signed 64-bit decimal integer.
std::optional<int64_t> ParsePathId(const httpserver::Request& r);
// A date parameter YYYY-MM-DD as midnight in the clock's local zone;
// nullopt for another form or a day that does not exist.
std::optional<domain::entity::Time> ParseDate(std::string_view text, const domain::Clock& clock);

// The answer to a search text with a bad percent escape ("q=%", "q=%zz").
inline constexpr std::string_view kBadQuery = "非法查询参数";

// What the filter parser does with a value it cannot read.
enum class FilterRules {
  kStrict,   // answers 400 (the listing and the statistics)
  kLenient,  // leaves that condition out (the export, which a link starts);
             // a search text with a bad escape is still answered 400
};

// The listing's filters, shared by the statistics and the export: type,
// category_id, account_id, start, end (to the last nanosecond of its date), q (blank:
// none; otherwise exactly the text sent, a NUL included), min_amount and
// max_amount. On a value the rules refuse it has already answered 400 and
// returns nullopt.
std::optional<domain::repository::TransactionFilter> ParseFilter(
    httpserver::ResponseWriter& w, const httpserver::Request& r, const domain::Clock& clock,
    FilterRules rules = FilterRules::kStrict);
// The same over parameters that came some other way than the request's
// query (a JSON body's filter).
std::optional<domain::repository::TransactionFilter> ParseFilter(
    httpserver::ResponseWriter& w, const codec::Query& q, const domain::Clock& clock,
    FilterRules rules = FilterRules::kStrict);
}  // namespace mavrel::interfaces::api
