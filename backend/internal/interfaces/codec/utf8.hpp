#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mavrel::interfaces::codec {

inline constexpr char32_t kRuneError = U'\uFFFD';

// One decoded character: the code point and the bytes it took. A byte that
// does not start a valid UTF-8 sequence decodes as kRuneError of size 1, so
// each bad byte becomes one replacement character.
struct Rune {
  char32_t value;
  size_t size;
};

// Decodes the character at the start of `s`, which must not be empty.
Rune DecodeRune(std::string_view s);
// `s` with every byte of an invalid UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view s);

}  // namespace mavrel::interfaces::codec
