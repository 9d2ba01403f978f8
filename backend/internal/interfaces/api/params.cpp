#include "interfaces/api/params.hpp"

#include <limits>
#include <string>

#include "interfaces/api/responses.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {

ParsedInt ParseDecimalParam(std::string_view text) {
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
    if (c < '0' || c > '9') return out;
    const int digit = c - '0';
    if (!overflow &&
        (__builtin_mul_overflow(acc, 10, &acc) || __builtin_sub_overflow(acc, digit, &acc))) {
      overflow = true;
    }
  }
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

std::optional<int64_t> ParsePathId(const httpserver::Request& r) {
  const ParsedInt id = ParseDecimalParam(r.PathValue("id"));
  if (!id.ok()) return std::nullopt;
  return id.value;
}

std::optional<domain::entity::Time> ParseDate(std::string_view text, const domain::Clock& clock) {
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
  return domain::LocalMidnight(clock, fields[0], fields[1], fields[2]);
}

std::optional<DateRange> ParseDateRange(httpserver::ResponseWriter& w, const httpserver::Request& r,
                                        const domain::Clock& clock) {
  const codec::Query q(r.raw_query);
  DateRange range;
  if (const std::string text = q.Get("start"); !text.empty()) {
    range.start = ParseDate(text, clock);
    if (!range.start) {
      WriteErrorBody(w, 400, kBadStart);
      return std::nullopt;
    }
  }
  const std::string text = q.Get("end");
  if (text.empty()) return range;
  const auto end = ParseDate(text, clock);
  if (!end) {
    WriteErrorBody(w, 400, kBadEnd);
    return std::nullopt;
  }
  range.end = domain::EndOfLocalDay(clock, *end);
  return range;
}

}  // namespace mavrel::interfaces::api
