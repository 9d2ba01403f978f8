#include "interfaces/codec/json_surrogates.hpp"

namespace mavrel::interfaces::codec {
namespace {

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

}  // namespace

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
    // Hex4's -1 falls below the range too, so a malformed escape is left as it stands.
    if (unit < 0xD800 || unit > 0xDFFF) {
      i += 1;
      continue;
    }
    const bool paired = unit < 0xDC00 && i + 7 < body.size() && body[i + 6] == '\\' &&
                        body[i + 7] == 'u' && Hex4(body, i + 8) >= 0xDC00 &&
                        Hex4(body, i + 8) <= 0xDFFF;
    if (paired) {
      // Twelve bytes for the pair, the last one counted by the loop.
      i += 11;
      continue;
    }
    if (out.empty()) out.assign(body);
    // Four digits for four, so `i` indexes `body` and `out` alike.
    out.replace(i + 2, 4, "fffd");
    i += 5;
  }
  return out;
}

}  // namespace mavrel::interfaces::codec
