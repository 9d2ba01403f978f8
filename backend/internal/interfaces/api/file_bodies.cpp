/*
 * Encodes the refusal text as JSON once, then hands the server the same limit and body for each
 * path, so the paths answer an oversized file alike.
 */
#include "interfaces/api/file_bodies.hpp"

#include <string>

#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {

void AllowFileBodies(httpserver::HttpServer& server, std::initializer_list<std::string_view> paths,
                     size_t limit, std::string_view too_large) {
  const std::string refusal = JsonBody(codec::ErrorBody{too_large});
  for (const std::string_view path : paths) {
    server.AllowLargeBody(std::string(path), limit, refusal);
  }
}

}  // namespace mavrel::interfaces::api
