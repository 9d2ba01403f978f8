#include "interfaces/httpserver/request.hpp"

#include <algorithm>

namespace mavrel::interfaces::httpserver {
namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string> Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualFold(key, name)) return value;
  }
  return std::nullopt;
}

std::string Request::PathValue(const std::string& name) const {
  const auto it = path_values.find(name);
  return it == path_values.end() ? std::string() : it->second;
}

}  // namespace mavrel::interfaces::httpserver
