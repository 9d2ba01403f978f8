/*
 * Turns a "bytes=" header into start and length pairs clipped to the body. Parts are taken comma
 * by comma and appended in header order, and blank ones are skipped. A malformed part ends the
 * walk at once but leaves earlier ranges in the output, so the result is to be used only on kNone.
 */
#include "interfaces/httpserver/byte_ranges.hpp"

#include <charconv>
#include <optional>

#include "base/ascii.hpp"

namespace mavrel::interfaces::httpserver {

using base::TrimBlanks;

namespace {

std::optional<int64_t> ParseRangeNumber(std::string_view s) {
  // std::from_chars takes a minus sign but no plus, so one plus is skipped here; callers check for
  // negative values.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing characters and overflow count as failure too.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

RangeError ParseRanges(std::string_view header, int64_t size, std::vector<ByteRange>* out) {
  constexpr std::string_view kPrefix = "bytes=";
  if (header.substr(0, kPrefix.size()) != kPrefix) return RangeError::kInvalid;
  header.remove_prefix(kPrefix.size());
  bool no_overlap = false;
  while (true) {
    const size_t comma = header.find(',');
    const std::string_view part = TrimBlanks(header.substr(0, comma));
    if (!part.empty()) {
      const size_t dash = part.find('-');
      if (dash == std::string_view::npos) return RangeError::kInvalid;
      const std::string_view first = TrimBlanks(part.substr(0, dash));
      const std::string_view last = TrimBlanks(part.substr(dash + 1));
      ByteRange r;
      if (first.empty()) {
        // A suffix: the last n bytes.
        if (last.empty() || last.front() == '-') return RangeError::kInvalid;
        std::optional<int64_t> n = ParseRangeNumber(last);
        if (!n || *n < 0) return RangeError::kInvalid;
        if (*n == 0) {
          no_overlap = true;  // the last zero bytes: nothing to send
        } else {
          // A suffix longer than the body means all of it: "-500" of 200 bytes gives start 0,
          // length 200.
          if (*n > size) n = size;
          r.start = size - *n;
          r.length = size - r.start;
          out->push_back(r);
        }
      } else {
        const std::optional<int64_t> start = ParseRangeNumber(first);
        if (!start || *start < 0) return RangeError::kInvalid;
        // Only noted, since another part may still lie within the body.
        if (*start >= size) {
          no_overlap = true;
        } else {
          r.start = *start;
          if (last.empty()) {
            r.length = size - r.start;
          } else {
            std::optional<int64_t> end = ParseRangeNumber(last);
            if (!end || r.start > *end) return RangeError::kInvalid;
            // Both ends are inclusive: "150-999" of 200 bytes becomes 150 to 199, length 50.
            if (*end >= size) end = size - 1;
            r.length = *end - r.start + 1;
          }
          out->push_back(r);
        }
      }
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  // Looks at the caller's vector, which must therefore come in empty.
  if (no_overlap && out->empty()) return RangeError::kNoOverlap;
  return RangeError::kNone;
}

}  // namespace mavrel::interfaces::httpserver
