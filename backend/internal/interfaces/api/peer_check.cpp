/*
 * Wraps a handler in a check that compares the Host header, the authority of the request target
 * and, for changes under /api, the Origin header with fixed strings. Either it answers by itself
 * or it calls the wrapped handler, never both.
 */
#include "interfaces/api/peer_check.hpp"

#include <optional>
#include <string_view>

#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {
namespace {

bool IsLocalHost(std::string_view host) {
  return host == "127.0.0.1:18080" || host == "localhost:18080";
}

bool IsLocalOrigin(std::string_view origin) {
  return origin == "http://127.0.0.1:18080" || origin == "http://localhost:18080";
}

// The authority of an absolute-form target ("http://host:port/path"), which
// names the server in place of the Host header; nullopt for other forms.
std::optional<std::string_view> TargetAuthority(std::string_view target) {
  const size_t scheme = target.find("://");
  if (target.empty() || target.front() == '/' || scheme == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = target.substr(scheme + 3);
  // Without a delimiter the whole rest is the authority. A "user@" part stays in it and so fails
  // the comparison.
  return rest.substr(0, rest.find_first_of("/?#"));
}

bool ChangesData(const httpserver::Request& r) {
  const bool api = r.path == "/api" || r.path.starts_with("/api/");
  return api && (r.method == "POST" || r.method == "PUT" || r.method == "DELETE");
}

}  // namespace

httpserver::Handler WithLocalPeerCheck(httpserver::Handler next) {
  return [next = std::move(next)](httpserver::ResponseWriter& w, const httpserver::Request& r) {
    const auto host = r.Header("Host");
    const auto authority = TargetAuthority(r.target);
    const auto origin = r.Header("Origin");
    if ((host && !IsLocalHost(*host)) || (authority && !IsLocalHost(*authority)) ||
        (origin && ChangesData(r) && !IsLocalOrigin(*origin))) {
      return WriteErrorBody(w, 403, "请求来源不被允许");
    }
    next(w, r);
  };
}

}  // namespace mavrel::interfaces::api
