#pragma once

#include <string>
#include <string_view>

namespace mavrel::interfaces::codec {

// JSON allows a \u escape of a UTF-16 surrogate that has no partner, and it
// reads as U+FFFD; Boost.JSON refuses it. Such escapes are rewritten to
// \ufffd before parsing, which keeps every offset. Empty when there is none.
std::string ReplaceLoneSurrogates(std::string_view body);

}  // namespace mavrel::interfaces::codec
