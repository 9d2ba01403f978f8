#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mavrel::interfaces::api {

// The import routes take whole files as their bodies: up to 64 MiB, where
// every other route keeps the server's own limit.
inline constexpr size_t kImportBodyBytes = 64 * 1024 * 1024;
inline constexpr std::string_view kImportPaths[] = {"/api/import", "/api/import/preview"};

// The JSON error body of a 413 answer on an import route.
std::string ImportTooLargeBody();

}  // namespace mavrel::interfaces::api
