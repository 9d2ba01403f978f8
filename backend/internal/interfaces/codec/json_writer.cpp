/*
 * Appends JSON to a string the caller owns, with the flag `first_` deciding every comma. Values
 * and opening brackets call Separate, which writes a comma unless the flag is set. Opening a
 * container or writing a key sets the flag, and closing a container clears it. Nesting is not
 * checked, so callers must pair each Begin with its End and write a Key before each member's
 * value.
 */
#include "interfaces/codec/json_writer.hpp"

#include <fmt/format.h>

#include <cmath>

#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The escape for an ASCII byte, or empty when it goes out as it is.
std::string_view AsciiEscape(unsigned char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case '<':
      return "\\u003c";
    case '>':
      return "\\u003e";
    case '&':
      return "\\u0026";
    default:
      return {};
  }
}

}  // namespace

void JsonWriter::Separate() {
  if (!first_) out_ += ',';
  first_ = false;
}

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  first_ = true;
}

void JsonWriter::EndObject() {
  out_ += '}';
  // Cleared even after an empty object, so `{}` followed by a sibling gives `{},`.
  first_ = false;
}

void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  first_ = true;
}

void JsonWriter::EndArray() {
  out_ += ']';
  first_ = false;
}

void JsonWriter::Key(std::string_view key) {
  String(key);
  out_ += ':';
  // The value after the colon must get no comma.
  first_ = true;
}

void JsonWriter::String(std::string_view s) {
  Separate();
  out_ += '"';
  size_t start = 0;  // first byte not yet copied
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      std::string_view esc = AsciiEscape(c);
      if (esc.empty() && c >= 0x20) {
        ++i;
        continue;
      }
      // Bytes that need no escape are copied as one run when an escape interrupts them.
      out_.append(s, start, i - start);
      if (esc.empty()) {
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
      } else {
        out_ += esc;
      }
      start = ++i;
      continue;
    }
    const Rune r = DecodeRune(s.substr(i));
    std::string_view esc;
    // The size tells a bad byte from a genuine U+FFFD, which takes three bytes and stays as it is.
    if (r.value == kRuneError && r.size == 1) {
      esc = "\\ufffd";
    } else if (r.value == U'\u2028') {
      esc = "\\u2028";
    } else if (r.value == U'\u2029') {
      esc = "\\u2029";
    }
    if (!esc.empty()) {
      out_.append(s, start, i - start);
      out_ += esc;
      start = i + r.size;
    }
    i += r.size;
  }
  out_.append(s, start, s.size() - start);
  out_ += '"';
}

void JsonWriter::Int(int64_t value) {
  Separate();
  out_ += fmt::format_int(value).c_str();
}

void JsonWriter::Number(double value) {
  // Comes before Separate, since Null places its own comma. JSON has no text for NaN or infinity.
  if (!std::isfinite(value)) return Null();
  Separate();
  out_ += fmt::format("{}", value);
}

void JsonWriter::Members(std::string_view members) {
  // One comma covers the whole group; those between its members are already in the text.
  Separate();
  out_ += members;
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::Time(const domain::entity::Time& t) {
  Separate();
  out_ += '"';
  out_ += domain::entity::FormatJson(t);
  out_ += '"';
}

}  // namespace mavrel::interfaces::codec
