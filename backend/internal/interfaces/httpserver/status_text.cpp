/*
 * Holds what the server knows about status codes: their reason phrases, found by a linear search
 * of a constant table, and whether an answer may have a body.
 */
#include "interfaces/httpserver/status_text.hpp"

namespace mavrel::interfaces::httpserver {

std::string_view StatusText(int status) {
  struct Known {
    int status;
    std::string_view text;
  };
  // Static storage keeps the returned views valid after the call.
  static constexpr Known kKnown[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {204, "No Content"},
      {206, "Partial Content"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {409, "Conflict"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Request Entity Too Large"},
      {414, "Request URI Too Long"},
      {416, "Requested Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {422, "Unprocessable Entity"},
      {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {503, "Service Unavailable"},
      {505, "HTTP Version Not Supported"},
  };
  for (const Known& known : kKnown) {
    if (known.status == status) return known.text;
  }
  // An unlisted code gives an empty view, so callers need no null check but must cope with a
  // missing phrase.
  return "";
}

// Decides by number alone, without the table, so unlisted codes such as 299 count as allowing a
// body.
bool BodyAllowedForStatus(int status) {
  if (status >= 100 && status <= 199) return false;
  return status != 204 && status != 304;
}

}  // namespace mavrel::interfaces::httpserver
