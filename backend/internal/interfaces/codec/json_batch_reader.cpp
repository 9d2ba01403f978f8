/*
 * Turns the body of a batch change into a BatchBody in two passes: ParseFirstValue builds a tree
 * of the first JSON value, then DecodeJson hands its members one by one to ReadMember, which
 * checks the type and stores the value. A syntax fault is therefore reported before a single
 * member is looked at; after that, the first member that does not fit ends the read. Members
 * stored before such a fault stay in `out`, so its content counts only when no error came back.
 */
#include "interfaces/codec/json_batch_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <boost/json/stream_parser.hpp>

#include "base/ascii.hpp"
#include "interfaces/codec/json_error_text.hpp"
#include "interfaces/codec/json_surrogates.hpp"
#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {
namespace {

namespace json = boost::json;
using base::Error;
using base::Fail;
using base::Result;

// As deep as the other reader lets a body nest.
constexpr size_t kMaxBatchDepth = 64;
constexpr std::string_view kRecord = "TransactionBatch";
constexpr std::array<std::string_view, 8> kFilterNames = {
    "type", "category_id", "account_id", "start", "end", "q", "min_amount", "max_amount"};

Kind KindOf(const json::value& v) {
  if (v.is_string()) return Kind::kString;
  if (v.is_bool()) return Kind::kBool;
  if (v.is_null()) return Kind::kNull;
  if (v.is_object()) return Kind::kObject;
  if (v.is_array()) return Kind::kArray;
  // What is left is a number, which the tree holds as int64, uint64 or double.
  return Kind::kNumber;
}

Error Mismatch(const json::value& v, std::string_view field, std::string_view type) {
  return Error::New(fmt::format("json: cannot unmarshal {} into Go struct field {}.{} of type {}",
                                KindName(KindOf(v)), kRecord, field, type));
}

Error UnknownField(std::string_view name) {
  return Error::New(fmt::format("json: unknown field {}", Quote(ToValidUtf8(name))));
}

// The first JSON value of `body`; what follows it is not read.
Result<json::value> ParseFirstValue(std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail(Error::New("EOF"));
  const std::string rewritten = ReplaceLoneSurrogates(body);
  // An empty result means there was nothing to rewrite. Otherwise `body` views `rewritten` from
  // here on, so that string must outlive the parse and the messages built from `body`.
  if (!rewritten.empty()) body = rewritten;
  json::parse_options options;
  options.allow_invalid_utf8 = true;
  options.max_depth = kMaxBatchDepth;
  json::stream_parser parser({}, options);
  json::error_code ec;
  const size_t used = parser.write_some(body.data(), body.size(), ec);
  // A bare number such as 12 could still go on, so the parser is not done until finish tells it
  // that the input has ended. For a body cut off midway the same call gives `incomplete`.
  if (!ec && !parser.done()) parser.finish(ec);
  if (ec == json::error::incomplete) return Fail(Error::New("unexpected EOF"));
  if (ec == json::error::too_deep) {
    return Fail(Error::New(SyntaxMessage(body, used, "exceeded max depth")));
  }
  if (ec) return Fail(Error::New(SyntaxMessage(body, used, ec.message())));
  return parser.release();
}

Result<int64_t> ReadInt(const json::value& v, std::string_view field) {
  // The parser stores a whole number as int64 only when it fits: 18446744073709551615 arrives as
  // uint64, 1.5 and 1e2 as double, and these are refused instead of rounded.
  if (v.is_int64()) return v.get_int64();
  return Fail(Mismatch(v, field, "int64"));
}

Error ReadIds(const json::value& v, BatchBody& out) {
  if (!v.is_array()) return Mismatch(v, "ids", "[]int64");
  // Collected aside, so a bad item leaves out.ids as it was. Order and duplicates are kept:
  // [3,1,3] gives three ids.
  std::vector<int64_t> ids;
  ids.reserve(v.get_array().size());
  for (const json::value& item : v.get_array()) {
    auto id = ReadInt(item, "ids");
    if (!id) return id.error();
    ids.push_back(*id);
  }
  out.ids = std::move(ids);
  return {};
}

Error ReadFilter(const json::value& v, BatchBody& out) {
  if (!v.is_object()) return Mismatch(v, "filter", "map[string]string");
  std::vector<std::pair<std::string, std::string>> params;
  for (const auto& member : v.get_object()) {
    const std::string name = base::AsciiLower(member.key());
    // The name is checked before the value, so {"page":null} fails too, while null under a known
    // name only drops that parameter.
    if (std::find(kFilterNames.begin(), kFilterNames.end(), name) == kFilterNames.end()) {
      return UnknownField(member.key());
    }
    if (member.value().is_null()) continue;
    if (!member.value().is_string()) return Mismatch(member.value(), "filter", "string");
    params.emplace_back(name, ToValidUtf8(member.value().get_string()));
  }
  out.filter = std::move(params);
  return {};
}

Error ReadMember(std::string_view key, const json::value& v, BatchBody& out) {
  const std::string name = base::AsciiLower(key);
  const bool null = v.is_null();
  if (name == "ids") {
    if (null) out.ids.reset();
    return null ? Error() : ReadIds(v, out);
  }
  if (name == "filter") {
    if (null) out.filter.reset();
    return null ? Error() : ReadFilter(v, out);
  }
  if (name == "action") {
    // `action` has no absent state, so null keeps the text it holds, where the optional members
    // are reset.
    if (null) return {};
    if (!v.is_string()) return Mismatch(v, "action", "string");
    out.action = ToValidUtf8(v.get_string());
    return {};
  }
  if (name == "category_id") {
    if (null) {
      out.category_id.reset();
      return {};
    }
    auto id = ReadInt(v, "category_id");
    if (!id) return id.error();
    out.category_id = *id;
    return {};
  }
  return UnknownField(key);
}

}  // namespace

Error DecodeJson(std::string_view body, BatchBody& out) {
  auto value = ParseFirstValue(body);
  if (!value) return value.error();
  if (value->is_null()) return {};
  if (!value->is_object()) {
    return Error::New(fmt::format("json: cannot unmarshal {} into Go value of type dto.{}",
                                  KindName(KindOf(*value)), kRecord));
  }
  for (const auto& member : value->get_object()) {
    if (Error err = ReadMember(member.key(), member.value(), out)) return err;
  }
  return {};
}

}  // namespace mavrel::interfaces::codec
