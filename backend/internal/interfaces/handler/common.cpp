/*
 * Gives the endpoints their shared steps: sending JSON answers, reading bodies, numbers, ids and
 * dates, and choosing a status for an error. The parsers report bad input in their result and send
 * nothing, so the caller picks the message and whether to refuse at all.
 */
#include "interfaces/handler/common.hpp"

#include <limits>

#include "application/errors.hpp"
#include "domain/entity/local_time.hpp"
#include "interfaces/handler/json_reader.hpp"

namespace mavrel::interfaces::handler {

void writeJSONText(httpserver::ResponseWriter& w, int status, std::string_view body) {
  // The header has to be set before WriteHeader sends the head of the answer.
  w.SetHeader("Content-Type", "application/json; charset=utf-8");
  w.WriteHeader(status);
  // The status is out; a peer that has gone gets nothing more.
  (void)w.Write(body);
}

void writeErr(httpserver::ResponseWriter& w, int status, std::string_view message) {
  writeJSON(w, status, ErrorBody{message});
}

domain::Error readJSON(const httpserver::Request& r, application::dto::CategoryInput& in) {
  return DecodeJSON(r.body, in);
}

domain::Error readJSON(const httpserver::Request& r, application::dto::TransactionInput& in) {
  return DecodeJSON(r.body, in);
}

ParsedInt parseInt64(std::string_view text) {
  ParsedInt out;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return out;
  // Accumulate as a negative number: its range holds the largest magnitude.
  int64_t acc = 0;
  bool overflow = false;
  for (char c : text) {
    // Digits read so far are dropped: "7a" gives value 0, not 7.
    if (c < '0' || c > '9') return out;
    const int digit = c - '0';
    // After an overflow the arithmetic stops but the loop goes on, so a bad character further
    // along still makes the text a syntax fault rather than a range fault.
    if (!overflow &&
        (__builtin_mul_overflow(acc, 10, &acc) || __builtin_sub_overflow(acc, digit, &acc))) {
      overflow = true;
    }
  }
  // Without a minus sign, "9223372036854775808" reaches the minimum with no overflow, yet it has
  // no positive counterpart, and negating it below would be undefined.
  if (overflow || (!negative && acc == std::numeric_limits<int64_t>::min())) {
    out.status = ParsedInt::Status::kRange;
    out.value =
        negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return out;
  }
  out.status = ParsedInt::Status::kOk;
  out.value = negative ? acc : -acc;
  return out;
}

std::optional<int64_t> parseID(const httpserver::Request& r) {
  const ParsedInt id = parseInt64(r.PathValue("id"));
  if (!id.ok()) return std::nullopt;
  return id.value;
}

std::optional<domain::entity::Time> parseDate(std::string_view text) {
  // The length and dashes are checked first, so the fixed positions below are in bounds;
  // "2024-2-1" has 8 characters and stops here.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  const size_t starts[3] = {0, 5, 8};
  const size_t widths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (size_t i = starts[f]; i < starts[f] + widths[f]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  // Digits in the right places are not yet a date: "2023-02-29" gets this far and comes back as
  // nullopt.
  return domain::entity::LocalMidnight(fields[0], fields[1], fields[2]);
}

domain::entity::Time endOfDay(const domain::entity::Time& t) {
  return domain::entity::EndOfLocalDay(t);
}

int httpErrorToStatus(const domain::Error& err) {
  using namespace application;
  struct Mapping {
    const domain::Error& value;
    int status;
  };
  const Mapping table[] = {
      {ErrCategoryNotFound(), 404},  {ErrTxnNotFound(), 404},         {ErrCategoryInUse(), 409},
      {ErrCategoryNameEmpty(), 400}, {ErrCategoryTypeInvalid(), 400}, {ErrTxnTypeInvalid(), 400},
      {ErrAmountInvalid(), 400},     {ErrTxnCategoryNotFound(), 400},
  };
  for (const Mapping& m : table) {
    // Is also matches a wrapped error, so a message extended with an id keeps its status.
    if (err.Is(m.value)) return m.status;
  }
  return 500;
}

}  // namespace mavrel::interfaces::handler
