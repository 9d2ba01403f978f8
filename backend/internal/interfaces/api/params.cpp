/*
 * Turns the text of path and query parameters into typed values, and a whole query into one
 * TransactionFilter. Path ids, category and account ids and amounts all end up in
 * ParseDecimalParam, amounts only after a stricter check of their own. ParseFilter reads the
 * conditions in a fixed order and stops at the first one it refuses, so a query with several bad
 * values gets one 400, for the first of them. When it returns nullopt the response is already
 * written, and the caller must not write another.
 */
#include "interfaces/api/params.hpp"

#include <limits>
#include <string>

#include "interfaces/api/responses.hpp"
#include "interfaces/codec/query.hpp"

namespace mavrel::interfaces::api {
namespace {

constexpr std::string_view kBadCategoryParam = "非法 category_id";
constexpr std::string_view kBadAccountParam = "非法 account_id";
constexpr std::string_view kBadAmountRange = "非法金额范围";

}  // namespace

ParsedInt ParseDecimalParam(std::string_view text) {
  ParsedInt out;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Nothing left here means an empty text or a lone sign; `out` still holds its defaults, kSyntax
  // and 0.
  if (text.empty()) return out;
  // Accumulate as a negative number: its range holds the largest magnitude.
  int64_t acc = 0;
  bool overflow = false;
  for (char c : text) {
    if (c < '0' || c > '9') return out;
    const int digit = c - '0';
    // After an overflow the loop goes on only to check the remaining characters, so a stray letter
    // still wins: twenty-three nines followed by "x" is kSyntax, not kRange.
    if (!overflow &&
        (__builtin_mul_overflow(acc, 10, &acc) || __builtin_sub_overflow(acc, digit, &acc))) {
      overflow = true;
    }
  }
  // "9223372036854775808" reaches the minimum without overflowing, yet is in range only with a
  // minus sign. Catching it here also keeps the negation below from overflowing.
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
  // The length is tested first, which makes the fixed indexes here and in the loop below valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  // For "2024-02-29" the three runs of digits start at 0, 5 and 8 and give 2024, 2 and 29.
  const size_t starts[3] = {0, 5, 8};
  const size_t widths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (size_t i = starts[f]; i < starts[f] + widths[f]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  // So far month and day are only known to be digits; a day such as 2024-02-30 is turned down by
  // LocalMidnight.
  return domain::LocalMidnight(clock, fields[0], fields[1], fields[2]);
}

namespace {

// A whole number of fen: ASCII digits only, within the signed 64-bit range;
// nullopt otherwise.
std::optional<int64_t> ParseAmountParam(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // ParseDecimalParam would accept a sign, so "+5" and "-5" have to be refused before it is
  // called.
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const ParsedInt amount = ParseDecimalParam(text);
  if (!amount.ok()) return std::nullopt;
  return amount.value;
}

// The note text to search for: empty when the parameter holds nothing but
// white space (ASCII, or the ideographic space U+3000).
std::string NoteSearchText(std::string text) {
  constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
  // Only this view is shortened. The text itself is returned whole, so a search for " a " keeps
  // both its spaces.
  std::string_view rest = text;
  while (!rest.empty()) {
    // The ideographic space is three bytes in UTF-8 and must match as a unit; substr simply gives
    // fewer bytes near the end of the text.
    if (rest.substr(0, kIdeographicSpace.size()) == kIdeographicSpace) {
      rest.remove_prefix(kIdeographicSpace.size());
    } else if (rest[0] == ' ' || (rest[0] >= '\t' && rest[0] <= '\r')) {
      rest.remove_prefix(1);
    } else {
      return text;
    }
  }
  return "";
}

}  // namespace

std::optional<domain::repository::TransactionFilter> ParseFilter(httpserver::ResponseWriter& w,
                                                                 const httpserver::Request& r,
                                                                 const domain::Clock& clock,
                                                                 FilterRules rules) {
  return ParseFilter(w, codec::Query(r.raw_query), clock, rules);
}

std::optional<domain::repository::TransactionFilter> ParseFilter(httpserver::ResponseWriter& w,
                                                                 const codec::Query& q,
                                                                 const domain::Clock& clock,
                                                                 FilterRules rules) {
  const bool strict = rules == FilterRules::kStrict;
  domain::repository::TransactionFilter filter;
  const auto refuse = [&](std::string_view message) {
    WriteErrorBody(w, 400, message);
    return std::nullopt;
  };
  filter.type = q.Get("type");
  // An empty value sets no condition, under the strict rules too: "category_id=" is not an error.
  if (const std::string text = q.Get("category_id"); !text.empty()) {
    const ParsedInt id = ParseDecimalParam(text);
    if (id.ok())
      filter.category_id = id.value;
    else if (strict)
      return refuse(kBadCategoryParam);
  }
  if (const std::string text = q.Get("account_id"); !text.empty()) {
    const ParsedInt id = ParseDecimalParam(text);
    if (id.ok())
      filter.account_id = id.value;
    else if (strict)
      return refuse(kBadAccountParam);
  }
  if (const std::string text = q.Get("start"); !text.empty()) {
    filter.start = ParseDate(text, clock);
    if (!filter.start && strict) return refuse(kBadStart);
  }
  if (const std::string text = q.Get("end"); !text.empty()) {
    // ParseDate gives the midnight that opens the day, so without EndOfLocalDay the bound would
    // leave out nearly all of the end date.
    if (const auto end = ParseDate(text, clock))
      filter.end = domain::EndOfLocalDay(clock, *end);
    else if (strict)
      return refuse(kBadEnd);
  }
  if (q.Malformed("q")) return refuse(kBadQuery);
  filter.note_contains = NoteSearchText(q.Get("q"));
  // Each name is paired with the address of its field, so the assignment through `bound` fills the
  // filter. An unreadable amount leaves nullopt there, which under the lenient rules means no
  // bound.
  for (auto [name, bound] :
       {std::pair{"min_amount", &filter.min_amount}, std::pair{"max_amount", &filter.max_amount}}) {
    const std::string text = q.Get(name);
    if (text.empty()) continue;
    *bound = ParseAmountParam(text);
    if (!*bound && strict) return refuse(kBadAmountRange);
  }
  // A minimum of 500 with a maximum of 100 is refused, equal bounds are accepted. Under the
  // lenient rules a reversed range stays in the filter as sent.
  if (strict && filter.min_amount && filter.max_amount && *filter.min_amount > *filter.max_amount) {
    return refuse(kBadAmountRange);
  }
  return filter;
}

}  // namespace mavrel::interfaces::api
