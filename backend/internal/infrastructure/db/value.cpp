/*
 * Converts a row's values into typed destinations. ScanValues checks the count, then visits each
 * destination with Assign, which picks ToInt or ToText and handles NULL for the optional kinds.
 * The helpers report failure as a text, empty on success, and ScanValues adds the column's index
 * and name to it.
 */
#include "infrastructure/db/value.hpp"

#include <fmt/format.h>

#include <charconv>

namespace mavrel::infrastructure::db {
namespace {

using base::Error;

// The conversion failure without the column prefix; empty when it worked.
std::string ToInt(const Value& v, int64_t* out) {
  if (const auto* i = std::get_if<int64_t>(&v)) {
    *out = *i;
    return {};
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    const char* end = s->data() + s->size();
    auto [ptr, ec] = std::from_chars(s->data(), end, *out);
    // The whole text must be a number: "1.5" stops at the dot, so ptr is not end and it is
    // refused. A number beyond 64 bits sets ec and gets the same message.
    if (ec == std::errc() && ptr == end && !s->empty()) return {};
    return fmt::format("converting driver.Value type string (\"{}\") to a int64: invalid syntax",
                       *s);
  }
  return "converting NULL to int64 is unsupported";
}

std::string ToText(const Value& v, std::string* out) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    *out = *s;
    return {};
  }
  if (const auto* i = std::get_if<int64_t>(&v)) {
    *out = std::to_string(*i);
    return {};
  }
  return "converting NULL to string is unsupported";
}

// The visitor needs an overload for every kind in Dest; a new kind without one does not compile.
struct Assign {
  const Value& v;
  std::string operator()(int64_t* d) const { return ToInt(v, d); }
  std::string operator()(std::string* d) const { return ToText(v, d); }
  std::string operator()(std::optional<int64_t>* d) const {
    if (std::holds_alternative<std::monostate>(v)) {
      d->reset();
      return {};
    }
    // Converting into a local first leaves the destination as it was when the conversion fails.
    int64_t i = 0;
    std::string failure = ToInt(v, &i);
    if (failure.empty()) *d = i;
    return failure;
  }
  std::string operator()(std::optional<std::string>* d) const {
    if (std::holds_alternative<std::monostate>(v)) {
      d->reset();
      return {};
    }
    std::string s;
    std::string failure = ToText(v, &s);
    if (failure.empty()) *d = std::move(s);
    return failure;
  }
};

}  // namespace

Value NullableInt(const std::optional<int64_t>& v) {
  if (v) return *v;
  return std::monostate{};
}

const Error& ErrScan() {
  static const Error kErr = Error::New("sql: Scan error");
  return kErr;
}

Error ScanValues(const std::vector<Value>& values, const std::vector<std::string>& names,
                 std::span<const Dest> dests) {
  // A wrong count is a mistake in the call, not in the data, so this error does not wrap ErrScan.
  if (dests.size() != values.size()) {
    return Error::New(fmt::format("sql: expected {} destination arguments in Scan, not {}",
                                  values.size(), dests.size()));
  }
  // Stops at the first failure; destinations before it keep their new values. names must be at
  // least as long as values.
  for (size_t i = 0; i < dests.size(); ++i) {
    std::string failure = std::visit(Assign{values[i]}, dests[i]);
    if (!failure.empty()) {
      const Error inner = Error::Wrap(ErrScan(), failure);
      return Error::Wrap(inner, fmt::format("sql: Scan error on column index {}, name \"{}\": {}",
                                            i, names[i], failure));
    }
  }
  return {};
}

}  // namespace mavrel::infrastructure::db
