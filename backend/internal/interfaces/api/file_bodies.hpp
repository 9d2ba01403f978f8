#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "interfaces/httpserver/server.hpp"

namespace mavrel::interfaces::api {

// Lets each of `paths` take a whole file as its body, up to `limit` bytes;
// a larger one is refused with 413 and {"error": too_large}.
void AllowFileBodies(httpserver::HttpServer& server, std::initializer_list<std::string_view> paths,
                     size_t limit, std::string_view too_large);

}  // namespace mavrel::interfaces::api
