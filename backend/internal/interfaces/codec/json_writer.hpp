#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/entity/time.hpp"

namespace mavrel::interfaces::codec {

// Appends compact JSON to a string: no blanks or line breaks, commas placed
// by the writer. Texts are escaped as the API's answers require (see String).
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // A member name; the next value is its value.
  void Key(std::string_view key);

  // A text in double quotes: `"` `\` as \" \\; \b \t \n \f \r; other
  // characters below U+0020 as \u00xx; < > & as \u003c \u003e \u0026;
  // U+2028 and U+2029 escaped; each byte of an invalid UTF-8 sequence as
  // \ufffd; everything else as it is.
  void String(std::string_view text);
  void Int(int64_t value);
  // A finite number in the shortest form that reads back as the same value
  // (0.25, 1, 1e-05); one that is not finite as null.
  void Number(double value);
  void Null();
  void Bool(bool value);
  // The JSON time text, in double quotes.
  void Time(const domain::entity::Time& t);
  // Members of an open object already written as JSON by another writer
  // (`"a":1,"b":"x"`, not empty), as they are: for members repeated many
  // times, written once.
  void Members(std::string_view members);

 private:
  void Separate();

  std::string& out_;
  bool first_ = true;  // no comma before the next element
};

}  // namespace mavrel::interfaces::codec
