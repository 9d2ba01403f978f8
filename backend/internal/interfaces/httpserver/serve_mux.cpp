/*
 * Maps a request to one registered handler. Handle cuts a pattern into method, segments and a
 * subtree mark; ServeHttp first turns away "*" and unclean paths, then cuts the request's path the
 * same way and lets BestRoute rank the routes that fit. Both sides rely on SplitSegments, so a
 * change there affects patterns and requests alike.
 */
#include "interfaces/httpserver/serve_mux.hpp"

#include <optional>
#include <string_view>
#include <tuple>

#include "interfaces/httpserver/replies.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

// Cuts a path at its slashes, keeping empty pieces: "/a/b/" gives "a", "b" and "", while "/" gives
// one "". The views point into `path`, which must outlive them.
std::vector<std::string_view> SplitSegments(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The request's path still escaped as sent, from an origin-form or
// absolute-form target.
std::string EscapedPath(const Request& request) {
  std::string_view target = request.target;
  // The query goes first, so a "://" inside it is not taken for a scheme.
  if (const size_t q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
  if (const size_t scheme = target.find("://");
      scheme != std::string_view::npos && target.front() != '/') {
    const size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  if (target.empty() || target.front() != '/') return EscapePath(request.path);
  return std::string(target);
}

}  // namespace

void ServeMux::Handle(const std::string& pattern, Handler handler) {
  Route route;
  std::string_view path = pattern;
  if (const size_t blank = pattern.find(' '); blank != std::string::npos) {
    route.method = pattern.substr(0, blank);
    path = std::string_view(pattern).substr(blank + 1);
  }
  std::vector<std::string_view> parts = SplitSegments(path);
  // The empty last piece comes from a closing slash. "/" thus ends up as a subtree with no
  // segments, which fits every path.
  if (!parts.empty() && parts.back().empty()) {
    route.subtree = true;
    parts.pop_back();
  }
  for (const std::string_view part : parts) {
    // A name needs at least one character, so "{}" is kept as a literal.
    if (part.size() > 2 && part.front() == '{' && part.back() == '}') {
      route.segments.push_back({std::string(part.substr(1, part.size() - 2)), true});
    } else {
      route.segments.push_back({std::string(part), false});
      ++route.literals;
    }
  }
  route.handler = std::move(handler);
  routes_.push_back(std::move(route));
}

const ServeMux::Route* ServeMux::BestRoute(const std::string& method,
                                           const std::vector<std::string>& segments) const {
  // Most specific first: an exact path over a subtree, a longer subtree over
  // a shorter one, literals over wildcards, then the method named exactly,
  // then GET serving HEAD, then no method.
  const Route* best = nullptr;
  std::tuple<bool, size_t, int, int> best_rank{};
  for (const Route& route : routes_) {
    int method_rank = 0;
    if (route.method.empty()) {
      method_rank = 1;
    } else if (route.method == method) {
      method_rank = 3;
    } else if (route.method == "GET" && method == "HEAD") {
      method_rank = 2;
    } else {
      continue;
    }
    const size_t n = route.segments.size();
    // A subtree needs at least one more piece than its own: "/files/" has one segment, so it takes
    // "/files/" (two pieces, the last empty) but not "/files".
    if (route.subtree ? segments.size() <= n : segments.size() != n) continue;
    bool match = true;
    for (size_t i = 0; i < n && match; ++i) {
      const Segment& s = route.segments[i];
      match = s.wildcard ? !segments[i].empty() : s.text == segments[i];
    }
    if (!match) continue;
    // Compared from left to right. For HEAD /files/x, "HEAD /files/x" ranks (true, 2, 2, 3), "GET
    // /files/x" (true, 2, 2, 2) and "/files/" (false, 1, 1, 1). On equal ranks the route installed
    // earlier stays.
    const std::tuple<bool, size_t, int, int> rank{!route.subtree, n, route.literals, method_rank};
    if (best == nullptr || rank > best_rank) {
      best = &route;
      best_rank = rank;
    }
  }
  return best;
}

void ServeMux::ServeHttp(ResponseWriter& writer, const Request& request) const {
  if (request.target == "*") {
    writer.SetHeader("Connection", "close");
    writer.WriteHeader(400);
    return;
  }
  const std::string cleaned = CleanPath(request.path);
  if (cleaned != request.path) {
    std::string url = EscapePath(cleaned);
    if (!request.raw_query.empty()) url += "?" + request.raw_query;
    Redirect(writer, request, url, 307);
    return;
  }

  const std::string escaped = EscapedPath(request);
  std::vector<std::string> segments;
  // Split before decoding: in "/x/1%2F2" the escaped slash stays inside its segment, which a
  // wildcard then yields as "1/2".
  for (const std::string_view raw : SplitSegments(escaped)) {
    std::optional<std::string> decoded = PathUnescape(raw);
    // A segment that cannot be decoded is matched as sent.
    segments.push_back(decoded ? *std::move(decoded) : std::string(raw));
  }

  const Route* best = BestRoute(request.method, segments);
  if (best == nullptr) {
    NotFound(writer);
    return;
  }
  bool has_wildcard = false;
  for (const Segment& s : best->segments) has_wildcard = has_wildcard || s.wildcard;
  if (!has_wildcard) {
    best->handler(writer, request);
    return;
  }
  // The request is const, so wildcard values go into a copy, body included; routes without
  // wildcards are spared that cost.
  Request routed = request;
  for (size_t i = 0; i < best->segments.size(); ++i) {
    // The index is in range, as BestRoute picks only routes with no more segments than the path
    // has.
    if (best->segments[i].wildcard) routed.path_values[best->segments[i].text] = segments[i];
  }
  best->handler(writer, routed);
}

}  // namespace mavrel::interfaces::httpserver
