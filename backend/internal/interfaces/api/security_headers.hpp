#pragma once

#include "interfaces/httpserver/handler.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::api {

// The page's content security policy: scripts, style sheets, images, fonts
// and requests from the page's own origin only, so no inline script and no
// eval (the built client is one script and one style sheet, and Vue's
// runtime build needs no eval). Style attributes are allowed: ECharts
// writes its tooltips as markup with style attributes (its canvas and Vue's
// style bindings go through the DOM, which the policy does not govern).
// No plugins, no <base>, forms post only to the page's origin, and no other
// page may frame it.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; style-src-attr 'unsafe-inline'; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

// Every answer says X-Content-Type-Options: nosniff; answers under /api
// carry Cache-Control: no-store (they hold the person's data); every other
// answer carries the page headers. Set before `next` runs, which may still
// replace them.
httpserver::Handler WithSecurityHeaders(httpserver::Handler next);

}  // namespace mavrel::interfaces::api
