/*
 * Fills the input records straight from the parser's events, without building a tree. Each
 * DecodeJson lists the record's members as Fields that point into the caller's object; Decode runs
 * the parser over the body, and Decoder matches top-level keys to those Fields and stores the
 * values as they arrive. The handler's callbacks never stop the parser: a value that does not fit
 * is remembered as a fault and reading goes on, so a syntax error further along takes precedence
 * over it. Members that fit are stored even when another one fails, so the record counts only when
 * no error came back.
 */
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
#include "interfaces/codec/json_error_text.hpp"
#include "interfaces/codec/json_surrogates.hpp"
#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {
namespace {

namespace json = boost::json;
using base::Error;

using Target = std::variant<std::string*, int64_t*, std::optional<int64_t>*, domain::entity::Time*,
                            std::optional<std::string>*, std::optional<bool>*,
                            application::dto::NullableField*>;

// A member the record takes: Field("amount", in.amount).
struct Field {
  // Only a member whose pointer type is among Target's alternatives compiles. The pointer goes
  // into the caller's record, which must outlive the decoding.
  template <class T>
  Field(std::string_view json_key, T& member) : key(json_key), target(&member) {}

  // Only the incoming name is folded, so a key with a capital letter here would never match.
  std::string_view key;  // lower case
  Target target;
};

// A record the reader fills: its type name (for messages) and its fields.
struct Record {
  std::string_view name;
  std::vector<Field> fields;
};

std::string_view TypeName(const Target& target) {
  if (std::holds_alternative<std::string*>(target) ||
      std::holds_alternative<std::optional<std::string>*>(target)) {
    return "string";
  }
  if (std::holds_alternative<std::optional<bool>*>(target)) return "bool";
  if (std::holds_alternative<domain::entity::Time*>(target)) return "time.Time";
  // Plain and optional integers and NullableField share this name, as all three take an int64.
  return "int64";
}

// A member name folded for comparison: ASCII letters in lower case, and the
// few other letters whose case folding lands on an ASCII one.
std::string Fold(std::string_view name) {
  // "Sort_Order" and a spelling with the long s both fold to "sort_order". Other characters of
  // several bytes are copied whole.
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

// The SAX handler: applies the members of the top-level object to the
// record and keeps the first fault; deeper values are only skipped.
class Decoder {
 public:
  // The parser checks sizes against these four constants, which it requires of its handler; the
  // largest size_t leaves them without a practical limit.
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
    // Keys of nested objects are passed over, so field_ keeps naming the top-level member. The
    // buffer is cleared because the member's value is gathered in it next.
    if (depth_ == 1) {
      Collect(s);
      Select(ToValidUtf8(text_));
      text_.clear();
    }
    return true;
  }
  // A string, key or number may arrive in several parts, the last of them through the closing
  // callback, so text_ is complete only after that last Collect.
  bool on_string_part(json::string_view s, std::size_t, json::error_code&) { return Collect(s); }
  bool on_string(json::string_view s, std::size_t, json::error_code&) {
    Collect(s);
    return Scalar(Kind::kString);
  }
  bool on_number_part(json::string_view s, json::error_code&) { return Collect(s); }
  // The parsed number is ignored in all three callbacks; Apply reads the digits as they were sent,
  // which lets it refuse what is not an int64 and quote it unchanged.
  bool on_int64(int64_t, json::string_view s, json::error_code&) { return Number(s); }
  bool on_uint64(uint64_t, json::string_view s, json::error_code&) { return Number(s); }
  bool on_double(double, json::string_view s, json::error_code&) { return Number(s); }
  bool on_bool(bool b, json::error_code&) {
    bool_ = b;
    return Scalar(Kind::kBool);
  }
  bool on_null(json::error_code&) { return Scalar(Kind::kNull); }
  bool on_comment_part(json::string_view, json::error_code&) { return true; }
  bool on_comment(json::string_view, json::error_code&) { return true; }

 private:
  bool Collect(json::string_view s) {
    // Text at other depths has no field to go to, so a long string inside a nested array is not
    // stored.
    if (depth_ == 1) text_.append(s.data(), s.size());
    return true;
  }
  bool Number(json::string_view s) {
    Collect(s);
    return Scalar(Kind::kNumber);
  }
  bool Open(Kind kind) {
    // Both tests use the depth before the step down. For {"note":[1]} the array opens at depth 1
    // and is a mismatch for "note"; the 1 then comes at depth 2 and is skipped.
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
    // A body of just null is no fault and leaves the record as it is.
    if (depth_ == 0 && kind != Kind::kNull) TopMismatch(kind);
    if (depth_ == 1) Apply(kind);
    text_.clear();
    return true;
  }

  void Select(const std::string& name) {
    // Reset first, so that the value of an unknown member cannot land in the field of the one
    // before it.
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
    // Besides unknown members this covers a top-level array: in [1] the 1 also comes at depth 1,
    // but no key was ever selected.
    if (field_ == nullptr) return;
    // `given` is set for null as well, which tells an explicit null (given, no value) from a
    // member that was not sent.
    if (auto* nullable = std::get_if<application::dto::NullableField*>(&field_->target)) {
      (*nullable)->given = true;
      if (kind == Kind::kNull) return (*nullable)->value.reset();
    }
    // null empties the optional targets; a plain string, integer or time keeps what it held.
    if (kind == Kind::kNull) {
      if (auto* opt = std::get_if<std::optional<int64_t>*>(&field_->target)) (*opt)->reset();
      if (auto* opt = std::get_if<std::optional<std::string>*>(&field_->target)) (*opt)->reset();
      if (auto* opt = std::get_if<std::optional<bool>*>(&field_->target)) (*opt)->reset();
      return;
    }
    if (auto* flag = std::get_if<std::optional<bool>*>(&field_->target)) {
      if (kind != Kind::kBool) return Mismatch(kind);
      **flag = bool_;
    } else if (auto* text = std::get_if<std::string*>(&field_->target)) {
      if (kind != Kind::kString) return Mismatch(kind);
      **text = ToValidUtf8(text_);
    } else if (auto* maybe_text = std::get_if<std::optional<std::string>*>(&field_->target)) {
      if (kind != Kind::kString) return Mismatch(kind);
      **maybe_text = ToValidUtf8(text_);
    } else if (auto* time = std::get_if<domain::entity::Time*>(&field_->target)) {
      if (kind != Kind::kString) return Save("Time.UnmarshalJson: input is not a JSON string");
      auto parsed = domain::entity::ParseRfc3339(ToValidUtf8(text_));
      if (!parsed) return Save(parsed.error().Text());
      **time = *parsed;
    } else {
      // The remaining targets are the three integer kinds. A new alternative in Target needs a
      // branch of its own above, or it would end in the std::get below, which throws for another
      // type.
      if (kind != Kind::kNumber) return Mismatch(kind);
      int64_t value = 0;
      const auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
      // Both tests are needed: 9223372036854775808 sets ec as out of range, while 1.5 and 1e2
      // convert their leading 1 and stop short of the end.
      if (ec != std::errc() || end != text_.data() + text_.size()) {
        return Save(
            fmt::format("json: cannot unmarshal number {} into Go struct field {}.{} of type int64",
                        text_, record_.name, field_->key));
      }
      if (auto* opt = std::get_if<std::optional<int64_t>*>(&field_->target)) {
        **opt = value;
      } else if (auto* nullable = std::get_if<application::dto::NullableField*>(&field_->target)) {
        (*nullable)->value = value;
      } else {
        *std::get<int64_t*>(field_->target) = value;
      }
    }
  }

  void Mismatch(Kind kind) {
    // Without a field there is nothing to name in the message; an unknown member has already left
    // its own fault.
    if (field_ == nullptr) return;
    Save(fmt::format("json: cannot unmarshal {} into Go struct field {}.{} of type {}",
                     KindName(kind), record_.name, field_->key, TypeName(field_->target)));
  }
  void TopMismatch(Kind kind) {
    Save(fmt::format("json: cannot unmarshal {} into Go value of type dto.{}", KindName(kind),
                     record_.name));
  }
  void Save(std::string message) {
    // Only the first fault is kept, so with two bad members the one sent first is reported.
    if (!fault_) fault_ = Error::New(std::move(message));
  }

  // Held by reference, and field_ points into its vector, so the record must stay alive and
  // unchanged while the parser runs.
  const Record& record_;
  int depth_ = 0;                 // 1 inside the top-level object
  const Field* field_ = nullptr;  // the field of the current member; null when unknown
  std::string text_;              // the key, string or number being read
  bool bool_ = false;             // the boolean being read
  Error fault_;
};

// The top-level object counts as the first level: 64 nested brackets pass and the 65th fails.
constexpr size_t kMaxDepth = 64;

Error Decode(std::string_view body, std::string_view record_name,
             std::initializer_list<Field> fields) {
  const Record record{record_name, fields};
  // A blank body is "EOF", one that breaks off inside a value is "unexpected EOF".
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return Error::New("EOF");
  const std::string rewritten = ReplaceLoneSurrogates(body);
  // An empty result means nothing was rewritten; otherwise `body` views `rewritten`, which has to
  // live to the end of the function.
  if (!rewritten.empty()) body = rewritten;
  json::parse_options options;
  options.allow_invalid_utf8 = true;
  // The parser recurses once per level: this bound keeps the deepest body
  // far inside a 2 MiB thread stack (Windows' default), and a person's
  // entry never nests.
  options.max_depth = kMaxDepth;
  json::basic_parser<Decoder> parser(options, record);
  json::error_code ec;
  // `false` says that no more input follows, so a value cut off at the end comes back as
  // `incomplete`. Text after the first value is not parsed.
  const size_t used = parser.write_some(false, body.data(), body.size(), ec);
  if (ec == json::error::incomplete) return Error::New("unexpected EOF");
  if (ec == json::error::too_deep)
    return Error::New(SyntaxMessage(body, used, "exceeded max depth"));
  // The parser's own error is looked at before the handler's fault: {"colour":1,} reports the
  // syntax error, not the unknown field.
  if (ec) return Error::New(SyntaxMessage(body, used, ec.message()));
  return parser.handler().Fault();
}

}  // namespace

// The list is the full set of names accepted; another one, such as "id", fails as an unknown
// field.
Error DecodeJson(std::string_view body, application::dto::CategoryInput& in) {
  return Decode(body, "CategoryInput",
                {Field("name", in.name), Field("type", in.type), Field("parent_id", in.parent_id),
                 Field("sort_order", in.sort_order), Field("icon", in.icon)});
}

Error DecodeJson(std::string_view body, application::dto::TransactionInput& in) {
  return Decode(body, "TransactionInput",
                {Field("type", in.type), Field("amount", in.amount),
                 Field("category_id", in.category_id), Field("note", in.note),
                 Field("happened_at", in.happened_at), Field("account_id", in.account_id)});
}

// Presence is not checked: {} succeeds and leaves `in` as the caller prepared it.
Error DecodeJson(std::string_view body, application::dto::AccountInput& in) {
  return Decode(
      body, "AccountInput",
      {Field("name", in.name), Field("kind", in.kind), Field("opening_balance", in.opening_balance),
       Field("credit_limit", in.credit_limit), Field("statement_day", in.statement_day),
       Field("due_day", in.due_day), Field("sort_order", in.sort_order),
       Field("archived", in.archived)});
}

// The order of the list does not matter, since members are looked up by name in whatever order
// they are sent.
Error DecodeJson(std::string_view body, application::dto::TransferInput& in) {
  return Decode(
      body, "TransferInput",
      {Field("from_account_id", in.from_account_id), Field("to_account_id", in.to_account_id),
       Field("amount", in.amount), Field("fee", in.fee), Field("note", in.note),
       Field("happened_at", in.happened_at)});
}

Error DecodeJson(std::string_view body, application::dto::ReconcileInput& in) {
  return Decode(body, "ReconcileInput",
                {Field("balance", in.balance), Field("happened_at", in.happened_at)});
}

// A body of {"into":3} fails with: json: unknown field "into".
Error DecodeJson(std::string_view body, application::dto::CategoryMerge& in) {
  return Decode(body, "CategoryMerge", {Field("into_id", in.into_id)});
}

Error DecodeJson(std::string_view body, application::dto::BudgetInput& in) {
  return Decode(body, "BudgetInput",
                {Field("category_id", in.category_id), Field("amount", in.amount),
                 Field("from_month", in.from_month), Field("rollover", in.rollover)});
}

// A member sent twice is applied twice, so of two values that fit the later one stays.
Error DecodeJson(std::string_view body, application::dto::RecurringInput& in) {
  return Decode(body, "RecurringInput",
                {Field("type", in.type), Field("amount", in.amount),
                 Field("category_id", in.category_id), Field("account_id", in.account_id),
                 Field("note", in.note), Field("start_date", in.start_date),
                 Field("every", in.every), Field("unit", in.unit), Field("end_date", in.end_date),
                 Field("count", in.count), Field("mode", in.mode), Field("time", in.time)});
}

Error DecodeJson(std::string_view body, application::dto::ConfirmInput& in) {
  return Decode(body, "ConfirmInput", {Field("amount", in.amount)});
}

}  // namespace mavrel::interfaces::codec
