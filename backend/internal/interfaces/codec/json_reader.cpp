#include "interfaces/codec/json_reader.hpp"

#include <fmt/format.h>

#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/ascii.hpp"
#include "domain/entity/time.hpp"
#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {
namespace {

namespace json = boost::json;
using base::Error;

using Target = std::variant<std::string*, int64_t*, std::optional<int64_t>*, domain::entity::Time*>;

struct Field {
  std::string_view key;  // lower case
  Target target;
};

// A record the reader fills: its type name (for messages) and its fields.
struct Record {
  std::string_view name;
  std::vector<Field> fields;
};

enum class Kind { kString, kNumber, kBool, kNull, kObject, kArray };

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::kString:
      return "string";
    case Kind::kNumber:
      return "number";
    case Kind::kBool:
      return "bool";
    case Kind::kNull:
      return "null";
    case Kind::kObject:
      return "object";
    case Kind::kArray:
      return "array";
  }
  return "value";
}

std::string_view TypeName(const Target& target) {
  if (std::holds_alternative<std::string*>(target)) return "string";
  if (std::holds_alternative<domain::entity::Time*>(target)) return "time.Time";
  return "int64";
}

// A member name folded for comparison: ASCII letters in lower case, and the
// few other letters whose case folding lands on an ASCII one.
std::string Fold(std::string_view name) {
  std::string out;
  while (!name.empty()) {
    const Rune r = DecodeRune(name);
    switch (r.value) {
      case U'\u017F':
        out += 's';
        break;  // long s
      case U'\u212A':
        out += 'k';
        break;         // Kelvin sign
      case U'\u0130':  // I with dot above
      case U'\u0131':
        out += 'i';
        break;  // dotless i
      default:
        if (r.size == 1) {
          out += base::AsciiLower(name[0]);
        } else {
          out.append(name.substr(0, r.size));
        }
    }
    name.remove_prefix(r.size);
  }
  return out;
}

// A member name in double quotes with backslash escapes.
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

// The SAX handler: applies the members of the top-level object to the
// record and keeps the first fault; deeper values are only skipped.
class Decoder {
 public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  explicit Decoder(const Record& record) : record_(record) {}

  // The first fault of the value's content; none when it fitted the record.
  const Error& Fault() const { return fault_; }

  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_object_begin(json::error_code&) { return Open(Kind::kObject); }
  bool on_object_end(std::size_t, json::error_code&) { return Close(); }
  bool on_array_begin(json::error_code&) { return Open(Kind::kArray); }
  bool on_array_end(std::size_t, json::error_code&) { return Close(); }
  bool on_key_part(json::string_view s, std::size_t, json::error_code&) { return Collect(s); }
  bool on_key(json::string_view s, std::size_t, json::error_code&) {
    if (depth_ == 1) {
      Collect(s);
      Select(ToValidUtf8(text_));
      text_.clear();
    }
    return true;
  }
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) { return Collect(s); }
  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    Collect(s);
    return Scalar(Kind::kString);
  }
  bool on_number_part(json::string_view s, json::error_code&) { return Collect(s); }
  bool on_int64(int64_t, json::string_view s, json::error_code&) { return Number(s); }
  bool on_uint64(uint64_t, json::string_view s, json::error_code&) { return Number(s); }
  bool on_double(double, json::string_view s, json::error_code&) { return Number(s); }
  bool on_bool(bool, json::error_code&) { return Scalar(Kind::kBool); }
  bool on_null(json::error_code&) { return Scalar(Kind::kNull); }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  bool Collect(json::string_view s) {
    if (depth_ == 1) text_.append(s.data(), s.size());
    return true;
  }
  bool Number(json::string_view s) {
    Collect(s);
    return Scalar(Kind::kNumber);
  }
  bool Open(Kind kind) {
    if (depth_ == 0 && kind != Kind::kObject) TopMismatch(kind);
    if (depth_ == 1) Mismatch(kind);
    ++depth_;
    return true;
  }
  bool Close() {
    --depth_;
    return true;
  }
  bool Scalar(Kind kind) {
    if (depth_ == 0 && kind != Kind::kNull) TopMismatch(kind);
    if (depth_ == 1) Apply(kind);
    text_.clear();
    return true;
  }

  void Select(const std::string& name) {
    field_ = nullptr;
    const std::string folded = Fold(name);
    for (const Field& f : record_.fields) {
      if (f.key == folded) {
        field_ = &f;
        return;
      }
    }
    Save(fmt::format("json: unknown field {}", Quote(name)));
  }

  void Apply(Kind kind) {
    if (field_ == nullptr) return;
    if (kind == Kind::kNull) {
      if (auto* opt = std::get_if<std::optional<int64_t>*>(&field_->target)) (*opt)->reset();
      return;
    }
    if (auto* text = std::get_if<std::string*>(&field_->target)) {
      if (kind != Kind::kString) return Mismatch(kind);
      **text = ToValidUtf8(text_);
    } else if (auto* time = std::get_if<domain::entity::Time*>(&field_->target)) {
      if (kind != Kind::kString) return Save("Time.UnmarshalJson: input is not a JSON string");
      auto parsed = domain::entity::ParseRfc3339(ToValidUtf8(text_));
      if (!parsed) return Save(parsed.error().Text());
      **time = *parsed;
    } else {
      if (kind != Kind::kNumber) return Mismatch(kind);
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
      if (ec != std::errc() || end != text_.data() + text_.size()) {
        return Save(
            fmt::format("json: cannot unmarshal number {} into Go struct field {}.{} of type int64",
                        text_, record_.name, field_->key));
      }
      if (auto* opt = std::get_if<std::optional<int64_t>*>(&field_->target)) {
        **opt = value;
      } else {
        *std::get<int64_t*>(field_->target) = value;
      }
    }
  }

  void Mismatch(Kind kind) {
    if (field_ == nullptr) return;
    Save(fmt::format("json: cannot unmarshal {} into Go struct field {}.{} of type {}",
                     KindName(kind), record_.name, field_->key, TypeName(field_->target)));
  }
  void TopMismatch(Kind kind) {
    Save(fmt::format("json: cannot unmarshal {} into Go value of type dto.{}", KindName(kind),
                     record_.name));
  }
  void Save(std::string message) {
    if (!fault_) fault_ = Error::New(std::move(message));
  }

  const Record& record_;
  int depth_ = 0;                 // 1 inside the top-level object
  const Field* field_ = nullptr;  // the field of the current member; null when unknown
  std::string text_;              // the key, string or number being read
  Error fault_;
};

// A syntax fault in the reader's words.
std::string SyntaxMessage(std::string_view body, size_t at, const json::error_code& ec) {
  if (at >= body.size()) return ec.message();
  const unsigned char c = static_cast<unsigned char>(body[at]);
  std::string shown;
  if (c == '\'') {
    shown = "\\'";
  } else if (c >= 0x20 && c < 0x7F) {
    shown = static_cast<char>(c);
  } else {
    shown = fmt::format("\\x{:02x}", c);
  }
  return fmt::format("invalid character '{}' at offset {}: {}", shown, at + 1, ec.message());
}

// The four hex digits at `pos` as a number, or -1.
int Hex4(std::string_view s, size_t pos) {
  if (pos + 4 > s.size()) return -1;
  int value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    const char c = s[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// JSON allows a \u escape of a UTF-16 surrogate that has no partner, and it
// reads as U+FFFD; Boost.JSON refuses it. Such escapes are rewritten to
// \ufffd before parsing, which keeps every offset. Empty when there is none.
std::string ReplaceLoneSurrogates(std::string_view body) {
  std::string out;
  bool in_string = false;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '"') {
      in_string = !in_string;
      continue;
    }
    if (!in_string || body[i] != '\\') continue;
    if (i + 1 >= body.size() || body[i + 1] != 'u') {
      ++i;  // the escaped character
      continue;
    }
    const int unit = Hex4(body, i + 2);
    if (unit < 0xD800 || unit > 0xDFFF) {
      i += 1;
      continue;
    }
    const bool paired = unit < 0xDC00 && i + 7 < body.size() && body[i + 6] == '\\' &&
                        body[i + 7] == 'u' && Hex4(body, i + 8) >= 0xDC00 &&
                        Hex4(body, i + 8) <= 0xDFFF;
    if (paired) {
      i += 11;
      continue;
    }
    if (out.empty()) out.assign(body);
    out.replace(i + 2, 4, "fffd");
    i += 5;
  }
  return out;
}

Error Decode(std::string_view body, const Record& record) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Error::New("EOF");
  const std::string rewritten = ReplaceLoneSurrogates(body);
  if (!rewritten.empty()) body = rewritten;
  json::parse_options options;
  options.allow_invalid_utf8 = true;
  options.max_depth = 10000;
  json::basic_parser<Decoder> parser(options, record);
  json::error_code ec;
  const size_t used = parser.write_some(false, body.data(), body.size(), ec);
  if (ec == json::error::incomplete) return Error::New("unexpected EOF");
  if (ec) return Error::New(SyntaxMessage(body, used, ec));
  return parser.handler().Fault();
}

}  // namespace

Error DecodeJson(std::string_view body, application::dto::CategoryInput& in) {
  return Decode(body, Record{"CategoryInput",
                             {{"name", &in.name},
                              {"type", &in.type},
                              {"parent_id", &in.parent_id},
                              {"sort_order", &in.sort_order},
                              {"icon", &in.icon}}});
}

Error DecodeJson(std::string_view body, application::dto::TransactionInput& in) {
  return Decode(body, Record{"TransactionInput",
                             {{"type", &in.type},
                              {"amount", &in.amount},
                              {"category_id", &in.category_id},
                              {"note", &in.note},
                              {"happened_at", &in.happened_at}}});
}

}  // namespace mavrel::interfaces::codec
