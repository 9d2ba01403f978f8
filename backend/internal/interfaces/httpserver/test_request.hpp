#pragma once

// For tests that call a handler directly: a request as the server hands it
// over.

#include <string>
#include <utility>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {

// `target` split as the server splits it: the path percent-decoded, the
// query as sent. A target the server would refuse keeps it as its path.
inline Request TestRequest(std::string method, const std::string& target, std::string body = "") {
  Request r;
  r.method = std::move(method);
  r.target = target;
  if (!SplitRequestTarget(target, &r.path, &r.raw_query)) r.path = target;
  r.body = std::move(body);
  return r;
}

}  // namespace mavrel::interfaces::httpserver
