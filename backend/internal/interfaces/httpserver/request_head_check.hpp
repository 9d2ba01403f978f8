#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mavrel::interfaces::httpserver {

// An answer to a request that is not served: the status, the status line's
// reason and the plain-text body. The connection ends after it.
struct Refusal {
  int status;
  std::string reason;
  std::string body;
};

// Checks a request's head before anything of its body is read, so that a
// body never passes for the next request:
//  - a Transfer-Encoding other than exactly one "chunked" → 501;
//  - several Host headers, or an HTTP/1.1 request without one → 400.
// `version` is 10 or 11; `fields` are the header fields as sent.
std::optional<Refusal> CheckRequestHead(
    unsigned version, const std::vector<std::pair<std::string_view, std::string_view>>& fields);

}  // namespace mavrel::interfaces::httpserver
