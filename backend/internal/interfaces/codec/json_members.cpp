/*
 * Writes objects from lists of key and value pairs, with JsonValue::Append choosing the writer
 * call by the type the value holds.
 */
#include "interfaces/codec/json_members.hpp"

namespace mavrel::interfaces::codec {

void JsonValue::Append(JsonWriter& json) const {
  if (const auto* number = std::get_if<int64_t>(&value_)) return json.Int(*number);
  if (const auto* number = std::get_if<double>(&value_)) return json.Number(*number);
  if (const auto* flag = std::get_if<bool>(&value_)) return json.Bool(*flag);
  if (const auto* text = std::get_if<std::string_view>(&value_)) return json.String(*text);
  if (const auto* time = std::get_if<domain::entity::Time>(&value_)) return json.Time(*time);
  // An omitted value matches none of the tests and falls out here with nothing written.
  if (std::holds_alternative<std::nullptr_t>(value_)) json.Null();
}

void AppendMembers(JsonWriter& json, std::initializer_list<Member> members) {
  for (const Member& member : members) {
    // Tested before the key goes out, as a key without a value would break the JSON.
    if (member.value.IsOmitted()) continue;
    json.Key(member.key);
    member.value.Append(json);
  }
}

void AppendObject(JsonWriter& json, std::initializer_list<Member> members) {
  json.BeginObject();
  AppendMembers(json, members);
  json.EndObject();
}

}  // namespace mavrel::interfaces::codec
