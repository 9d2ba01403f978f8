#include "application/csv_writer.hpp"

#include <algorithm>
#include <cstring>

namespace mavrel::application {
namespace {

// The multi-byte white-space characters of Unicode, UTF-8 encoded. A valid
// encoding is unique, so a byte prefix test is a rune test.
constexpr std::string_view kWideSpaces[] = {
    "\xC2\x85",      // U+0085
    "\xC2\xA0",      // U+00A0
    "\xE1\x9A\x80",  // U+1680
    "\xE2\x80\xA8",  // U+2028
    "\xE2\x80\xA9",  // U+2029
    "\xE2\x80\xAF",  // U+202F
    "\xE2\x81\x9F",  // U+205F
    "\xE3\x80\x80",  // U+3000
};

bool StartsWithSpace(std::string_view field) {
  const unsigned char c = static_cast<unsigned char>(field[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  // U+2000 .. U+200A
  if (field.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(field[1]) == 0x80 &&
      static_cast<unsigned char>(field[2]) <= 0x8A &&
      static_cast<unsigned char>(field[2]) >= 0x80) {
    return true;
  }
  return std::any_of(std::begin(kWideSpaces), std::end(kWideSpaces),
                     [&](std::string_view s) { return field.starts_with(s); });
}

}  // namespace

bool FieldNeedsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field == "\\.") return true;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  return StartsWithSpace(field);
}

base::Error Writer::WriteRecord(std::span<const std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) {
      if (auto err = Append(",")) return err;
    }
    first = false;
    if (auto err = AppendField(field)) return err;
  }
  return Append("\n");
}

base::Error Writer::AppendField(std::string_view field) {
  if (!FieldNeedsQuotes(field)) return Append(field);
  if (auto err = Append("\"")) return err;
  while (!field.empty()) {
    const size_t quote = field.find('"');
    if (quote == std::string_view::npos) {
      if (auto err = Append(field)) return err;
      break;
    }
    if (auto err = Append(field.substr(0, quote + 1))) return err;
    if (auto err = Append("\"")) return err;
    field.remove_prefix(quote + 1);
  }
  return Append("\"");
}

base::Error Writer::Append(std::string_view bytes) {
  // An empty view may have no data at all, which memcpy must never see.
  if (bytes.empty()) return err_;
  while (!err_ && bytes.size() > kBufferSize - used_) {
    if (used_ == 0) {
      // Larger than the whole buffer: no point in copying it through.
      err_ = sink_(bytes);
      return err_;
    }
    const size_t n = kBufferSize - used_;
    std::memcpy(buf_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    Flush();
  }
  if (err_) return err_;
  std::memcpy(buf_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return {};
}

base::Error Writer::Flush() {
  if (err_ || used_ == 0) return err_;
  err_ = sink_(std::string_view(buf_.data(), used_));
  if (!err_) used_ = 0;
  return err_;
}

}  // namespace mavrel::application
