/*
 * Turns rules from JSON into records and back. DecodeRule parses a body and hands each member to
 * ReadMember, which picks a reader by key and stores the value in the RuleInput; the first error
 * ends the loop, so members read before it stay written in the record. The AppendJson overloads go
 * the other way through a JsonWriter and write an absent optional as null.
 */
#include "interfaces/codec/rule_json.hpp"

#include <fmt/format.h>

#include <boost/json.hpp>

namespace mavrel::interfaces::codec {
namespace {

namespace json = boost::json;
using application::dto::RuleInput;

base::Error Wrong(std::string_view key, std::string_view want) {
  return base::Error::New(fmt::format("{} 必须为{}", key, want));
}

base::Error ReadText(const json::value& v, std::string_view key, std::optional<std::string>& out) {
  if (!v.is_string()) return Wrong(key, "字符串");
  out = std::string(v.get_string());
  return {};
}

// The outer optional tells whether the key was given, the inner one whether it held text. A key
// missing from the body never gets here, so its field stays as it was.
base::Error ReadNullableText(const json::value& v, std::string_view key,
                             std::optional<std::optional<std::string>>& out) {
  if (v.is_null()) {
    // The empty emplace engages the outer optional around an empty inner one. Assigning
    // std::nullopt would reset the outer one instead, and an explicit null would look like a key
    // that was not given.
    out.emplace();
    return {};
  }
  if (!v.is_string()) return Wrong(key, "字符串或 null");
  out.emplace(std::string(v.get_string()));
  return {};
}

base::Error ReadNullableInt(const json::value& v, std::string_view key,
                            std::optional<std::optional<int64_t>>& out) {
  if (v.is_null()) {
    out.emplace();
    return {};
  }
  // Only a number parsed as a signed integer passes: 5 does, while 5.0 and 1e2 are held as doubles
  // and are refused.
  if (!v.is_int64()) return Wrong(key, "整数或 null");
  out.emplace(v.get_int64());
  return {};
}

base::Error ReadMember(std::string_view key, const json::value& v, RuleInput& in) {
  // Accepted whatever its kind and not stored, so an object written by AppendJson can be sent back
  // whole.
  if (key == "id") return {};
  if (key == "position") {
    if (!v.is_int64()) return Wrong(key, "整数");
    in.position = v.get_int64();
    return {};
  }
  if (key == "ignore") {
    if (!v.is_bool()) return Wrong(key, "true 或 false");
    in.ignore = v.get_bool();
    return {};
  }
  if (key == "field") return ReadText(v, key, in.field);
  if (key == "op") return ReadText(v, key, in.op);
  if (key == "text") return ReadText(v, key, in.text);
  if (key == "type") return ReadNullableText(v, key, in.type);
  if (key == "layout") return ReadNullableText(v, key, in.layout);
  if (key == "min_amount") return ReadNullableInt(v, key, in.min_amount);
  if (key == "max_amount") return ReadNullableInt(v, key, in.max_amount);
  if (key == "category_id") return ReadNullableInt(v, key, in.category_id);
  if (key == "account_id") return ReadNullableInt(v, key, in.account_id);
  return base::Error::New(fmt::format("未知的字段 {}", key));
}

void OptionalIntMember(JsonWriter& json, const std::optional<int64_t>& v) {
  if (v) {
    json.Int(*v);
  } else {
    json.Null();
  }
}

void NullableText(JsonWriter& json, const std::optional<std::string_view>& v) {
  if (v) {
    json.String(*v);
  } else {
    json.Null();
  }
}

}  // namespace

base::Error DecodeRule(std::string_view body, RuleInput& in) {
  json::parse_options options;
  options.max_depth = 64;
  boost::system::error_code ec;
  // With an error code the parser reports malformed text, trailing text and nesting beyond
  // max_depth through `ec` instead of throwing.
  const json::value root = json::parse(body, ec, {}, options);
  if (ec) return base::Error::New(ec.message());
  if (!root.is_object()) return base::Error::New("须为一个 JSON 对象");
  // The parser has already settled repeated keys: the last value given is the one seen here.
  for (const auto& member : root.get_object()) {
    if (auto err = ReadMember(member.key(), member.value(), in)) return err;
  }
  return {};
}

void AppendJson(JsonWriter& json, const domain::entity::Rule& rule) {
  json.BeginObject();
  json.Key("id");
  json.Int(rule.id);
  json.Key("position");
  json.Int(rule.position);
  json.Key("field");
  json.String(RuleFieldName(rule.field));
  json.Key("op");
  json.String(RuleOpName(rule.op));
  json.Key("text");
  json.String(rule.text);
  json.Key("type");
  NullableText(json,
               rule.type ? std::optional(domain::entity::EntryTypeName(*rule.type)) : std::nullopt);
  json.Key("min_amount");
  OptionalIntMember(json, rule.min_amount);
  json.Key("max_amount");
  OptionalIntMember(json, rule.max_amount);
  json.Key("layout");
  NullableText(json, rule.layout ? std::optional<std::string_view>(*rule.layout) : std::nullopt);
  json.Key("category_id");
  OptionalIntMember(json, rule.category_id);
  json.Key("account_id");
  OptionalIntMember(json, rule.account_id);
  json.Key("ignore");
  json.Bool(rule.ignore);
  json.EndObject();
}

void AppendJson(JsonWriter& json, const std::vector<domain::entity::Rule>& rules) {
  json.BeginArray();
  for (const auto& rule : rules) AppendJson(json, rule);
  json.EndArray();
}

}  // namespace mavrel::interfaces::codec
