#pragma once

#include <string>
#include <vector>

#include "interfaces/httpserver/handler.hpp"

namespace mavrel::interfaces::httpserver {

// The request multiplexer. Patterns are "METHOD /path" with one-segment
// "{name}" wildcards, or a bare path ("/") that takes every method; a path
// ending in "/" takes its whole subtree. Other paths match exactly; HEAD is
// served by the GET route; an unclean path is redirected (307) to its cleaned
// form with the query kept; a request that no method pattern takes goes to
// the bare "/" handler (never 405), or is answered 404 when there is none.
class ServeMux {
 public:
  // Installs `handler` under `pattern`. Called only before serving starts.
  void Handle(const std::string& pattern, Handler handler);
  // Routes one request. The chosen handler sees the request with
  // `path_values` filled for its wildcards.
  void ServeHttp(ResponseWriter& writer, const Request& request) const;

 private:
  struct Segment {
    std::string text;  // the literal, or the wildcard's name
    bool wildcard = false;
  };
  struct Route {
    std::string method;  // empty: every method
    std::vector<Segment> segments;
    bool subtree = false;  // the pattern's path ends in "/"
    int literals = 0;
    Handler handler;
  };

  // The most specific route for `method` and the path's decoded
  // segments; null when none matches.
  const Route* BestRoute(const std::string& method, const std::vector<std::string>& segments) const;

  std::vector<Route> routes_;
};

}  // namespace mavrel::interfaces::httpserver
