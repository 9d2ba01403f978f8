#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.hpp"

namespace mavrel::interfaces::httpserver {

// One HTTP request as the handlers see it; knows nothing of sockets.
struct Request {
  std::string method;     // "GET", "POST", ... as sent
  std::string target;     // the raw request target, e.g. "/api/x?a=1"
  std::string path;       // the target's path, percent-decoded
  std::string raw_query;  // the part after "?", undecoded, without the "?"
  // Header fields in arrival order; names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Values of "{name}" wildcards, filled by the multiplexer.
  std::map<std::string, std::string> path_values;
  // Cancelled when the peer goes away or the server stops waiting.
  base::Context context;

  // The first value of the header named `name` (compared without case).
  std::optional<std::string> Header(std::string_view name) const;
  // The value of the wildcard `name`; empty when there is none.
  std::string PathValue(const std::string& name) const;
};

}  // namespace mavrel::interfaces::httpserver
