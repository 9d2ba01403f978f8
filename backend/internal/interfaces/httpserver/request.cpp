/*
 * Looks up a request's header fields and wildcard values, handing out copies.
 */
#include "interfaces/httpserver/request.hpp"

#include "base/ascii.hpp"

namespace mavrel::interfaces::httpserver {

std::optional<std::string> Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (base::EqualsIgnoringAsciiCase(key, name)) return value;
  }
  return std::nullopt;
}

std::string Request::PathValue(const std::string& name) const {
  const auto it = path_values.find(name);
  // A missing wildcard and an empty value look the same to the caller.
  return it == path_values.end() ? std::string() : it->second;
}

}  // namespace mavrel::interfaces::httpserver
