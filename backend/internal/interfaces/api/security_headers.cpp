#include "interfaces/api/security_headers.hpp"

#include <utility>

namespace mavrel::interfaces::api {
namespace {

// Sets the headers of the page and its files: the policy,
// X-Frame-Options DENY (for browsers that predate frame-ancestors) and
// Referrer-Policy no-referrer.
void SetPageHeaders(httpserver::ResponseWriter& w) {
  w.SetHeader("Content-Security-Policy", kContentSecurityPolicy);
  w.SetHeader("X-Frame-Options", "DENY");
  w.SetHeader("Referrer-Policy", "no-referrer");
}

}  // namespace

httpserver::Handler WithSecurityHeaders(httpserver::Handler next) {
  return [next = std::move(next)](httpserver::ResponseWriter& w, const httpserver::Request& r) {
    w.SetHeader("X-Content-Type-Options", "nosniff");
    if (r.path == "/api" || r.path.starts_with("/api/")) {
      w.SetHeader("Cache-Control", "no-store");
    } else {
      SetPageHeaders(w);
    }
    next(w, r);
  };
}

}  // namespace mavrel::interfaces::api
