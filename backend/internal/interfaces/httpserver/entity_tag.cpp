/*
 * Compares entity tags for conditional requests: NoneMatchNames walks a list and ignores weakness,
 * while IfRangeMatches wants one exact strong tag.
 */
#include "interfaces/httpserver/entity_tag.hpp"

#include "base/ascii.hpp"

namespace mavrel::interfaces::httpserver {

using base::TrimBlanks;

namespace {

std::string_view WithoutWeakPrefix(std::string_view tag) {
  return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag;
}

}  // namespace

bool NoneMatchNames(std::string_view header, std::string_view etag) {
  const std::string_view wanted = WithoutWeakPrefix(etag);
  header = TrimBlanks(header);
  if (header == "*") return true;
  // Tags are quoted and may hold commas: walk them quote by quote.
  while (!header.empty()) {
    header = TrimBlanks(header);
    if (header.empty()) break;
    if (header.front() == ',') {
      header.remove_prefix(1);
      continue;
    }
    const size_t open = header.find('"');
    // Text without a complete pair of quotes ends the walk, and nothing after it can match.
    if (open == std::string_view::npos) break;
    const size_t close = header.find('"', open + 1);
    if (close == std::string_view::npos) break;
    // The piece runs from the start of the item to its closing quote, so a leading W/ is included
    // and then stripped.
    if (WithoutWeakPrefix(header.substr(0, close + 1)) == wanted) return true;
    header.remove_prefix(close + 1);
  }
  return false;
}

bool IfRangeMatches(std::string_view header, std::string_view etag) {
  // A header starting with W/ fails even if etag is the same text.
  return header.substr(0, 2) != "W/" && TrimBlanks(header) == etag;
}

}  // namespace mavrel::interfaces::httpserver
