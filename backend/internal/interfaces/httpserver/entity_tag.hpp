#pragma once

#include <string_view>

namespace mavrel::interfaces::httpserver {

// True when the If-None-Match value `header` names `etag` ("*" names every
// tag). Tags compare weakly: a "W/" prefix is ignored on either side.
bool NoneMatchNames(std::string_view header, std::string_view etag);

// True when the If-Range value `header` is exactly the strong tag `etag`.
bool IfRangeMatches(std::string_view header, std::string_view etag);

}  // namespace mavrel::interfaces::httpserver
