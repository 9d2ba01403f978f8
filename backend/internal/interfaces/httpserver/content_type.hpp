#pragma once

#include <string_view>

namespace mavrel::interfaces::httpserver {

// The Content-Type of a served file by its name's extension, compared
// without case; "application/octet-stream" for an unknown one.
std::string_view ContentTypeByExtension(std::string_view name);

}  // namespace mavrel::interfaces::httpserver
