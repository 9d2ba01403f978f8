// The query and path parsers: form-encoded queries, decimal parameters
// (ids, paging), dates, and request targets with their paths. Oracles: a
// number reads back from its own digits; a date is a real midnight; a clean
// path is canonical and cleaning it again changes nothing; escaping a path
// and reading it back gives the path.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "domain/entity/time.hpp"
#include "fixed_clock.hpp"
#include "interfaces/api/params.hpp"
#include "interfaces/codec/query.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace api = mavrel::interfaces::api;
namespace http = mavrel::interfaces::httpserver;

namespace {

void CheckDecimal(const std::string& text) {
  const api::ParsedInt got = api::ParseDecimalParam(text);
  if (!got.ok()) return;
  // The value written out reads back as itself.
  const api::ParsedInt again = api::ParseDecimalParam(std::to_string(got.value));
  if (!again.ok() || again.value != got.value) __builtin_trap();
}

void CheckDate(const std::string& text, const mavrel::domain::Clock& clock) {
  const auto date = api::ParseDate(text, clock);
  if (!date) return;
  // A date is YYYY-MM-DD, read as that day's local midnight.
  const std::string json = mavrel::domain::entity::FormatJson(*date);
  if (text.size() != 10 || json.compare(0, 10, text) != 0 ||
      json.compare(10, std::string::npos, "T00:00:00+08:00") != 0) {
    __builtin_trap();
  }
}

void CheckPath(const std::string& raw) {
  const std::string clean = http::CleanPath(raw);
  if (clean.empty() || clean.front() != '/') __builtin_trap();
  if (clean.find("//") != std::string::npos || clean.find("/./") != std::string::npos ||
      clean.find("/../") != std::string::npos) {
    __builtin_trap();
  }
  if (http::CleanPath(clean) != clean) __builtin_trap();
  const auto back = http::PathUnescape(http::EscapePath(raw));
  if (!back || *back != raw) __builtin_trap();
  if (const auto decoded = http::PathUnescape(raw)) http::CleanPath(*decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mavrel::fuzz::FixedClock clock;
  FuzzedDataProvider in(data, size);
  const std::string a = in.ConsumeRandomLengthString(64);
  const std::string b = in.ConsumeRemainingBytesAsString();
  CheckDecimal(a);
  CheckDate(a, clock);
  CheckPath(a);
  const mavrel::interfaces::codec::Query query(b);
  for (const char* name : {"type", "category_id", "start", "end", "page", "size"}) {
    const std::string value = query.Get(name);
    CheckDecimal(value);
    CheckDate(value, clock);
  }
  std::string path;
  std::string raw_query;
  http::SplitRequestTarget(b, &path, &raw_query);
  return 0;
}
