/*
 * Turns a yuan text into fen with integer arithmetic alone. ParseYuan strips the mark and sign,
 * collects the whole yuan while checking comma groups, then collects up to two decimals and joins
 * both parts.
 */
#include "application/import/yuan.hpp"

namespace mavrel::application::import {
namespace {

constexpr std::string_view kYenMarks[] = {"\xC2\xA5", "\xEF\xBF\xA5"};  // ¥ U+00A5, ￥ U+FFE5

bool TakeYen(std::string_view& text) {
  for (std::string_view mark : kYenMarks) {
    if (text.starts_with(mark)) {
      text.remove_prefix(mark.size());
      return true;
    }
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int64_t> ParseYuan(std::string_view text) {
  bool yen = TakeYen(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The mark is looked for after the sign only if none came before it, so "¥-¥1" is refused.
  if (!yen) TakeYen(text);

  int64_t yuan = 0;
  int digits = 0;
  int since_comma = -1;  // digits after the last comma; -1 before any comma
  size_t i = 0;
  for (; i < text.size() && text[i] != '.'; ++i) {
    const char c = text[i];
    if (c == ',') {
      // Groups of three: "1,234" but not ",1", "1,,2" or "12,34".
      if (digits == 0 || (since_comma != -1 && since_comma != 3) ||
          (since_comma == -1 && digits > 3)) {
        return std::nullopt;
      }
      since_comma = 0;
      continue;
    }
    if (!IsDigit(c)) return std::nullopt;
    yuan = yuan * 10 + (c - '0');
    // Testing after each digit stops a long run of digits before it can overflow int64_t.
    if (yuan > domain::entity::kMaxAmountFen / 100) return std::nullopt;
    ++digits;
    if (since_comma != -1) ++since_comma;
  }
  // The last group must be complete too: "1,23" ends with two digits after the comma.
  if (since_comma != -1 && since_comma != 3) return std::nullopt;

  int64_t fen = 0;
  int decimals = 0;
  if (i < text.size()) {  // at the '.'
    for (++i; i < text.size(); ++i) {
      if (!IsDigit(text[i]) || decimals == 2) return std::nullopt;
      fen = fen * 10 + (text[i] - '0');
      ++decimals;
    }
    if (decimals == 0 && digits == 0) return std::nullopt;
  } else if (digits == 0) {
    return std::nullopt;
  }
  // A single decimal counts tenths, so "12.5" gives 5 * 10 = 50 fen.
  if (decimals == 1) fen *= 10;

  const int64_t total = yuan * 100 + fen;
  // The whole yuan may sit exactly at the cap, and the decimals then push the total over it.
  if (total > domain::entity::kMaxAmountFen) return std::nullopt;
  return negative ? -total : total;
}

}  // namespace mavrel::application::import
