/*
 * Builds the pieces of the readers' fault messages: the name of a value's kind, a quoted member
 * name, and the line that points at a syntax fault. Quote works on whole UTF-8 characters, while
 * SyntaxMessage works on a single byte.
 */
#include "interfaces/codec/json_error_text.hpp"

#include <fmt/format.h>

#include <array>

#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {

std::string_view KindName(Kind kind) {
  // In the order Kind declares them.
  constexpr std::array<std::string_view, 6> kNames = {"string", "number", "bool",
                                                      "null",   "object", "array"};
  // Adding a kind after kArray without a name still compiles, but a change to kArray's position or
  // to the list's length stops the build here.
  static_assert(kNames.size() == static_cast<size_t>(Kind::kArray) + 1);
  const auto index = static_cast<size_t>(kind);
  return index < kNames.size() ? kNames[index] : "value";
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    switch (r.value) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (r.value < 0x20 || r.value == 0x7F) {
          out += fmt::format("\\x{:02x}", static_cast<unsigned>(r.value));
        } else if ((r.value >= 0x80 && r.value < 0xA0) || r.value == 0x2028 || r.value == 0x2029) {
          out += fmt::format("\\u{:04x}", static_cast<unsigned>(r.value));
        } else {
          out.append(s.substr(0, r.size));
        }
    }
    s.remove_prefix(r.size);
  }
  return out + "\"";
}

std::string SyntaxMessage(std::string_view body, size_t at, const std::string& reason) {
  // `at` counts from 0 and is printed from 1, so `at` 10 reads "offset 11". A byte outside
  // printable ASCII, such as the first of a Chinese character, is shown as \xe5.
  if (at >= body.size()) return reason;
  const unsigned char c = static_cast<unsigned char>(body[at]);
  std::string shown;
  if (c == '\'') {
    shown = "\\'";
  } else if (c >= 0x20 && c < 0x7F) {
    shown = static_cast<char>(c);
  } else {
    shown = fmt::format("\\x{:02x}", c);
  }
  return fmt::format("invalid character '{}' at offset {}: {}", shown, at + 1, reason);
}

}  // namespace mavrel::interfaces::codec
