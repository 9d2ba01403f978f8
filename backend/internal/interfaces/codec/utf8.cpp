/*
 * Decodes UTF-8 strictly and repairs text that breaks it. ToValidUtf8 walks the input by repeated
 * DecodeRune calls, copying good sequences as they stand and writing U+FFFD through AppendRune for
 * a bad byte. Each step consumes at least one byte, so the walk ends.
 */
#include "interfaces/codec/utf8.hpp"

namespace mavrel::interfaces::codec {
namespace {

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Appends the UTF-8 encoding of `r`.
void AppendRune(std::string& out, char32_t r) {
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | r >> 6);
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | r >> 12);
    out += static_cast<char>(0x80 | (r >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | r >> 18);
    out += static_cast<char>(0x80 | (r >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (r >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

}  // namespace

Rune DecodeRune(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c0 = b(0);
  if (c0 < 0x80) return {c0, 1};
  const Rune bad{kRuneError, 1};
  size_t size = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  char32_t value = 0;
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (InRange(c0, 0xC2, 0xDF)) {
    size = 2;
    value = c0 & 0x1F;
  } else if (InRange(c0, 0xE0, 0xEF)) {
    size = 3;
    value = c0 & 0x0F;
    if (c0 == 0xE0) lo = 0xA0;
    if (c0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (InRange(c0, 0xF0, 0xF4)) {
    size = 4;
    value = c0 & 0x07;
    if (c0 == 0xF0) lo = 0x90;
    if (c0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return bad;
  }
  // The length test comes first, so a sequence cut off by the end of `s` is refused before its
  // missing bytes are read.
  if (s.size() < size || !InRange(b(1), lo, hi)) return bad;
  for (size_t i = 1; i < size; ++i) {
    if (i > 1 && !InRange(b(i), 0x80, 0xBF)) return bad;
    value = value << 6 | (b(i) & 0x3F);
  }
  return {value, size};
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const Rune r = DecodeRune(s);
    // A real U+FFFD in the input has size 3, so the size tells it from a bad byte. The bytes E2 82
    // 41 give two replacements and then "A".
    if (r.value == kRuneError && r.size == 1) {
      AppendRune(out, kRuneError);
    } else {
      out.append(s.substr(0, r.size));
    }
    s.remove_prefix(r.size);
  }
  return out;
}

}  // namespace mavrel::interfaces::codec
