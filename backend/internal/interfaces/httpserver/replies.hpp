#pragma once

#include <string_view>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// Answers `status` with `message` and a line feed as plain text, marked
// "X-Content-Type-Options: nosniff".
void WriteError(ResponseWriter& writer, std::string_view message, int status);
// The answer for a path that names nothing: 404 "404 page not found".
void NotFound(ResponseWriter& writer);
// Redirects to `url` (an absolute path or a full URL) with `status`. GET and
// HEAD answers are marked as HTML; GET ones carry a short link as the body.
void Redirect(ResponseWriter& writer, const Request& request, std::string_view url, int status);
// A 301 to `target` exactly as given, which may be relative to the request's
// path; the request's query is appended.
void LocalRedirect(ResponseWriter& writer, const Request& request, std::string_view target);

}  // namespace mavrel::interfaces::httpserver
