/*
 * Builds the short answers that handlers share: plain-text errors and redirects. Each one sets its
 * headers before WriteHeader, because a header set after the status is ignored.
 */
#include "interfaces/httpserver/replies.hpp"

#include <string>

#include "interfaces/httpserver/status_text.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {

void WriteError(ResponseWriter& writer, std::string_view message, int status) {
  writer.SetHeader("Content-Type", "text/plain; charset=utf-8");
  writer.SetHeader("X-Content-Type-Options", "nosniff");
  writer.WriteHeader(status);
  std::string body(message);
  body.push_back('\n');
  writer.Write(body);
}

void NotFound(ResponseWriter& writer) { WriteError(writer, "404 page not found", 404); }

void Redirect(ResponseWriter& writer, const Request& request, std::string_view url, int status) {
  const bool get = request.method == "GET";
  writer.SetHeader("Location", url);
  if (get || request.method == "HEAD") writer.SetHeader("Content-Type", "text/html; charset=utf-8");
  writer.WriteHeader(status);
  if (get) {
    // Here the url stands inside a quoted attribute and is escaped; the Location header carries it
    // as given.
    writer.Write("<a href=\"" + HTMLEscape(url) + "\">" + std::string(StatusText(status)) +
                 "</a>.\n\n");
  }
}

void LocalRedirect(ResponseWriter& writer, const Request& request, std::string_view target) {
  // With target "b/" and raw query "a=1" the Location becomes "b/?a=1"; without a query no "?" is
  // added.
  std::string location(target);
  if (!request.raw_query.empty()) location += "?" + request.raw_query;
  writer.SetHeader("Location", location);
  writer.WriteHeader(301);
}

}  // namespace mavrel::interfaces::httpserver
