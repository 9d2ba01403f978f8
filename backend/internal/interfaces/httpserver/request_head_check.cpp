/*
 * Decides from the header fields alone whether a request may be served. One pass counts Host
 * fields and transfer codings; the verdicts come after it, with the coding checked before Host, so
 * a request with both faults gets 501.
 */
#include "interfaces/httpserver/request_head_check.hpp"

#include <algorithm>

namespace mavrel::interfaces::httpserver {
namespace {

bool EqualFold(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

Refusal BadRequest(std::string_view why) {
  std::string text = "Bad Request: " + std::string(why);
  // For "x" the reason is "Bad Request: x" and the body "400 Bad Request: x".
  return Refusal{400, text, "400 " + text};
}

}  // namespace

std::optional<Refusal> CheckRequestHead(
    unsigned version, const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
  size_t hosts = 0;
  size_t codings = 0;
  bool only_chunked = true;
  for (const auto& [name, value] : fields) {
    if (EqualFold(name, "Host")) ++hosts;
    if (!EqualFold(name, "Transfer-Encoding")) continue;
    // The codings of every Transfer-Encoding field, as one comma list.
    std::string_view list = value;
    for (;;) {
      const size_t comma = list.find(',');
      // Without a comma, substr takes all that is left.
      const std::string_view coding = TrimSpace(list.substr(0, comma));
      // An empty value still counts as one coding, which is not "chunked" and so is refused.
      ++codings;
      only_chunked = only_chunked && EqualFold(coding, "chunked");
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  // "chunked, chunked" passes the name test but counts two, hence both conditions. No
  // Transfer-Encoding field at all leaves the count at 0 and passes.
  if (codings > 0 && (codings != 1 || !only_chunked)) {
    // The coding is not echoed: the answer holds nothing the peer chose.
    return Refusal{501, "Not Implemented", "Unsupported transfer encoding"};
  }
  if (hosts > 1) return BadRequest("too many Host headers");
  if (version >= 11 && hosts == 0) return BadRequest("missing required Host header");
  return std::nullopt;
}

}  // namespace mavrel::interfaces::httpserver
