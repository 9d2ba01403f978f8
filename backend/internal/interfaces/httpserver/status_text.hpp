#pragma once

#include <string_view>

namespace mavrel::interfaces::httpserver {

// The reason phrase of an HTTP status code ("Not Found"); empty when unknown.
std::string_view StatusText(int status);
// False for the statuses whose answers never carry a body (1xx, 204, 304).
bool BodyAllowedForStatus(int status);

}  // namespace mavrel::interfaces::httpserver
