#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "domain/entity/time.hpp"
#include "interfaces/codec/json_writer.hpp"

namespace mavrel::interfaces::codec {

// The value of one member of an answer's object, written as its type asks:
// an integer, a text, a time, true or false, a number with a fraction, null
// for an absent optional; or nothing at all, member and key left out (see
// OrOmitted). Texts are viewed, not copied: a value lives only as long as
// the statement that writes it.
class JsonValue {
 public:
  JsonValue(int64_t number) : value_(number) {}
  JsonValue(double number) : value_(number) {}
  JsonValue(bool flag) : value_(flag) {}
  JsonValue(std::string_view text) : value_(text) {}
  JsonValue(const std::string& text) : value_(std::string_view(text)) {}
  JsonValue(const char* text) : value_(std::string_view(text)) {}
  JsonValue(const domain::entity::Time& time) : value_(time) {}
  template <class T>
  JsonValue(const std::optional<T>& value) : JsonValue(value ? JsonValue(*value) : Null()) {}

  static JsonValue Null() { return JsonValue(nullptr); }
  static JsonValue Omitted() { return JsonValue(Omit{}); }

  bool IsOmitted() const { return std::holds_alternative<Omit>(value_); }
  // Writes the value; an omitted one writes nothing.
  void Append(JsonWriter& json) const;

 private:
  struct Omit {};
  explicit JsonValue(std::nullptr_t null) : value_(null) {}
  explicit JsonValue(Omit omit) : value_(omit) {}

  std::variant<int64_t, double, bool, std::string_view, domain::entity::Time, std::nullptr_t, Omit>
      value_;
};

// An optional member that the answer leaves out, key and all, when it is
// absent (a plain optional writes null).
template <class T>
JsonValue OrOmitted(const std::optional<T>& value) {
  return value ? JsonValue(*value) : JsonValue::Omitted();
}

// A member of an object: Member("id", c.id).
struct Member {
  Member(std::string_view json_key, JsonValue json_value) : key(json_key), value(json_value) {}

  std::string_view key;
  JsonValue value;
};

// Writes the members in the order given into the open object, but the
// omitted ones.
void AppendMembers(JsonWriter& json, std::initializer_list<Member> members);
// An object of the members given, in that order: {"id":1,"name":"x"}.
void AppendObject(JsonWriter& json, std::initializer_list<Member> members);

}  // namespace mavrel::interfaces::codec
