#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mavrel::interfaces::httpserver {

// Percent-decodes a path or path segment ("+" stays "+"); nullopt when a "%"
// is not followed by two hexadecimal digits.
std::optional<std::string> PathUnescape(std::string_view escaped);
// Escapes a decoded path for use in a URL: everything but letters, digits,
// "-_.~" and "$&+,/:;=@" is written as %XX.
std::string EscapePath(std::string_view path);
// The canonical form of a request path: rooted, no empty, "." or ".."
// segments; a trailing slash is kept.
std::string CleanPath(std::string_view path);
// The lexical clean of a slash-separated path ("" becomes ".").
std::string Clean(std::string_view path);
// The last element of a path after cleaning ("/" for the root).
std::string Base(std::string_view path);
// Escapes the five characters that are special in HTML text and attributes.
std::string HTMLEscape(std::string_view text);

// Splits a request target into its percent-decoded path and its raw query
// (without the "?"). An absolute-form target ("http://host/p?q") gives its
// path ("/" when it has none); "*" gives "*". False when the target is
// neither form or its escapes are broken.
bool SplitRequestTarget(std::string_view target, std::string* path, std::string* raw_query);

}  // namespace mavrel::interfaces::httpserver
