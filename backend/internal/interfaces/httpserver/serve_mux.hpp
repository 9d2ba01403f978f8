#pragma once

#include <string>
#include <vector>

#include "interfaces/httpserver/handler.hpp"

namespace mavrel::interfaces::httpserver {

// The request multiplexer. Patterns are "METHOD /path" with one-segment
// "{name}" wildcards, or a bare path ("/") that takes every method. Paths
// match exactly; HEAD is served by the GET route; an unclean path is
// redirected (307) to its cleaned form with the query kept; a request that
// no method pattern takes goes to the bare "/" handler (never 405).
class ServeMux {
 public:
  // Installs `handler` under `pattern`. Called only before serving starts.
  void Handle(std::string pattern, Handler handler);
  // Routes one request; fills `request.path_values` for the chosen route.
  void ServeHTTP(ResponseWriter& writer, Request& request) const;

 private:
  struct Route;
  std::vector<Route> routes_;
};

}  // namespace mavrel::interfaces::httpserver
