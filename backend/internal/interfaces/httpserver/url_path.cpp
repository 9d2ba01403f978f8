/*
 * Converts between URL text and the paths the server looks up. SplitRequestTarget takes a request
 * target apart and decodes its path through PathUnescape; EscapePath and HTMLEscape prepare text
 * for output. Clean, CleanPath and Base work on the path as text and never consult a file system.
 */
#include "interfaces/httpserver/url_path.hpp"

#include <utility>
#include <vector>

namespace mavrel::interfaces::httpserver {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%", "?" and "#" are not kept, so a name holding them cannot be taken for an escape, a query or
// a fragment. "/" is kept, so the segments stay apart.
bool KeptInPath(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '_':
    case '.':
    case '~':
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '@':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> PathUnescape(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '%') {
      out.push_back(escaped[i]);
      continue;
    }
    // Both digits must exist: "%4" fails here, while "%41" passes and gives "A". A "+" is not
    // turned into a space.
    if (i + 2 >= escaped.size()) return std::nullopt;
    const int hi = HexValue(escaped[i + 1]);
    const int lo = HexValue(escaped[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

std::string EscapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char ch : path) {
    // Unsigned, so that the shift below gives an index from 0 to 15 for bytes from 0x80 up; byte
    // 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (KeptInPath(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string Clean(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The "<=" admits one last empty part after a trailing slash; it is dropped, so "/a/" gives
  // "/a".
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == ".") {
      // dropped
    } else if (part == "..") {
      // "..": removes the part before it, is dropped at the root, and is kept at the start of a
      // relative path. So "/a/../../b" gives "/b" and "../../b" is unchanged.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
    } else {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(parts[i]);
  }
  return out.empty() ? "." : out;
}

std::string CleanPath(std::string_view path) {
  if (path.empty()) return "/";
  std::string rooted;
  if (path.front() != '/') rooted.push_back('/');
  rooted.append(path);
  std::string cleaned = Clean(rooted);
  // Puts back the slash Clean drops: "a//b/" gives "/a/b/". The root already ends in one.
  if (rooted.back() == '/' && cleaned != "/") cleaned.push_back('/');
  return cleaned;
}

// Trailing slashes do not count: "/a/b/" gives "b", and a path of slashes alone gives "/".
std::string Base(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string HTMLEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Working in one pass keeps the "&" of an entity just written from being escaped again.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

bool SplitRequestTarget(std::string_view target, std::string* path, std::string* raw_query) {
  if (target == "*") {
    *path = "*";
    return true;
  }
  // Cut off before decoding, so an escaped "%3F" stays in the path, and before the search for
  // "://", so a query cannot be mistaken for a host. Without a "?", `raw_query` is left untouched.
  if (const size_t q = target.find('?'); q != std::string_view::npos) {
    *raw_query = std::string(target.substr(q + 1));
    target = target.substr(0, q);
  }
  if (target.empty() || target.front() != '/') {
    const size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || scheme == 0) return false;
    const size_t slash = target.find('/', scheme + 3);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  std::optional<std::string> decoded = PathUnescape(target);
  if (!decoded) return false;
  *path = std::move(*decoded);
  return true;
}

}  // namespace mavrel::interfaces::httpserver
