/*
 * Turns a raw query into decoded name and value pairs in their original order. The constructor
 * splits at `&` and then at the first `=`, and decodes both sides; a pair with a bad value leaves
 * only its name in `malformed_`, which Malformed searches. The getters scan `params_` in order, so
 * Get finds the first of several.
 */
#include "interfaces/codec/query.hpp"

#include <boost/url/encoding_opts.hpp>
#include <boost/url/pct_string_view.hpp>
#include <optional>

namespace mavrel::interfaces::codec {
namespace {

std::optional<std::string> Unescape(std::string_view text) {
  auto encoded = boost::urls::make_pct_string_view(text);
  if (!encoded) return std::nullopt;
  boost::urls::encoding_opts options;
  options.space_as_plus = true;
  return encoded->decode(options);
}

}  // namespace

Query::Query(std::string_view raw) {
  while (!raw.empty()) {
    const size_t amp = raw.find('&');
    std::string_view pair = raw.substr(0, amp);
    // With no `&` left, the empty view ends the loop.
    raw = amp == std::string_view::npos ? std::string_view() : raw.substr(amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // Without `=`, `eq` is npos and the whole pair is the name: `flag` has an empty value.
    const std::string_view raw_name = pair.substr(0, eq);
    const std::string_view raw_value =
        eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    auto name = Unescape(raw_name);
    // The raw text is searched, so a semicolon written as %3B passes.
    if (!name || raw_name.find(';') != std::string_view::npos) continue;
    auto value = Unescape(raw_value);
    if (!value || raw_value.find(';') != std::string_view::npos) {
      malformed_.push_back(std::move(*name));
      continue;
    }
    params_.emplace_back(std::move(*name), std::move(*value));
  }
}

Query Query::FromPairs(std::vector<std::pair<std::string, std::string>> params) {
  Query q;
  q.params_ = std::move(params);
  return q;
}

std::string Query::Get(std::string_view name) const {
  for (const auto& [key, value] : params_) {
    if (key == name) return value;
  }
  return {};
}

std::vector<std::string> Query::GetAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : params_) {
    if (key == name) values.push_back(value);
  }
  return values;
}

bool Query::Malformed(std::string_view name) const {
  for (const std::string& dropped : malformed_) {
    if (dropped == name) return true;
  }
  return false;
}

}  // namespace mavrel::interfaces::codec
