#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mavrel::interfaces::codec {

// The texts of the reader's faults, which clients show as they are.

// The kinds of JSON value a member can hold; KindName names them in this
// order.
enum class Kind { kString, kNumber, kBool, kNull, kObject, kArray };

// The kind's name in messages: "string", "number", "bool", ….
std::string_view KindName(Kind kind);
// A member name in double quotes with backslash escapes.
std::string Quote(std::string_view s);
// A syntax fault at byte `at` of `body`: "invalid character 'x' at offset
// n: <reason>", or `reason` alone when the body ended first.
std::string SyntaxMessage(std::string_view body, size_t at, const std::string& reason);

}  // namespace mavrel::interfaces::codec
