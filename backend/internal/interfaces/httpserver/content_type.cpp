/*
 * Looks up a file name's extension in a fixed table and falls back to a generic binary type.
 */
#include "interfaces/httpserver/content_type.hpp"

#include <map>
#include <string>

#include "base/ascii.hpp"

namespace mavrel::interfaces::httpserver {

std::string_view ContentTypeByExtension(std::string_view name) {
  // Keys need the dot and lower case, because the extension is lowered before the lookup. The
  // values are literals, so the returned view stays valid.
  static const std::map<std::string_view, std::string_view, std::less<>> kTypes = {
      {".avif", "image/avif"},
      {".css", "text/css; charset=utf-8"},
      {".gif", "image/gif"},
      {".htm", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {".jpeg", "image/jpeg"},
      {".jpg", "image/jpeg"},
      {".js", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".wasm", "application/wasm"},
      {".webp", "image/webp"},
      {".xml", "text/xml; charset=utf-8"},
  };
  // Stopping at a slash as well keeps a dot in a directory name from counting: "v1.2/readme" has
  // no extension.
  const size_t dot = name.find_last_of("./");
  if (dot != std::string_view::npos && name[dot] == '.') {
    const std::string ext = base::AsciiLower(name.substr(dot));
    if (const auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  }
  return "application/octet-stream";
}

}  // namespace mavrel::interfaces::httpserver
