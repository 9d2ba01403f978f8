#include "interfaces/httpserver/static_files.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/ascii.hpp"
#include "interfaces/httpserver/replies.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

std::string_view ContentTypeByExtension(std::string_view name) {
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
  const size_t dot = name.find_last_of("./");
  if (dot != std::string_view::npos && name[dot] == '.') {
    const std::string ext = base::AsciiLower(name.substr(dot));
    if (const auto it = kTypes.find(ext); it != kTypes.end()) return it->second;
  }
  return "application/octet-stream";
}

struct ByteRange {
  int64_t start = 0;
  int64_t length = 0;
};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<int64_t> ParseInt64(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

enum class RangeError { kNone, kInvalid, kNoOverlap };

// Reads "bytes=a-b, c-, -n" against a body of `size` bytes.
RangeError ParseRanges(std::string_view header, int64_t size, std::vector<ByteRange>* out) {
  constexpr std::string_view kPrefix = "bytes=";
  if (header.substr(0, kPrefix.size()) != kPrefix) return RangeError::kInvalid;
  header.remove_prefix(kPrefix.size());
  bool no_overlap = false;
  while (true) {
    const size_t comma = header.find(',');
    const std::string_view part = TrimBlanks(header.substr(0, comma));
    if (!part.empty()) {
      const size_t dash = part.find('-');
      if (dash == std::string_view::npos) return RangeError::kInvalid;
      const std::string_view first = TrimBlanks(part.substr(0, dash));
      const std::string_view last = TrimBlanks(part.substr(dash + 1));
      ByteRange r;
      if (first.empty()) {
        // A suffix: the last n bytes.
        if (last.empty() || last.front() == '-') return RangeError::kInvalid;
        std::optional<int64_t> n = ParseInt64(last);
        if (!n || *n < 0) return RangeError::kInvalid;
        if (*n > size) n = size;
        r.start = size - *n;
        r.length = size - r.start;
        out->push_back(r);
      } else {
        const std::optional<int64_t> start = ParseInt64(first);
        if (!start || *start < 0) return RangeError::kInvalid;
        if (*start >= size) {
          no_overlap = true;
        } else {
          r.start = *start;
          if (last.empty()) {
            r.length = size - r.start;
          } else {
            std::optional<int64_t> end = ParseInt64(last);
            if (!end || r.start > *end) return RangeError::kInvalid;
            if (*end >= size) end = size - 1;
            r.length = *end - r.start + 1;
          }
          out->push_back(r);
        }
      }
    }
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  if (no_overlap && out->empty()) return RangeError::kNoOverlap;
  return RangeError::kNone;
}

// A directory entry's link: escaped as a path, and kept from reading as a
// scheme when its first segment holds a colon.
std::string EntryHref(std::string_view name) {
  std::string href = EscapePath(name);
  const size_t colon = href.find(':');
  if (colon != std::string::npos && href.find('/') > colon) href = "./" + href;
  return href;
}

}  // namespace

FileServer::FileServer(const std::vector<EmbeddedFile>& files) {
  dirs_[""];
  for (const EmbeddedFile& file : files) {
    const std::string path(file.path);
    files_.emplace(path, file.contents);
    std::string child = path;
    bool is_dir = false;
    while (true) {
      const size_t slash = child.find_last_of('/');
      const std::string parent = slash == std::string::npos ? "" : child.substr(0, slash);
      const std::string name = slash == std::string::npos ? child : child.substr(slash + 1);
      dirs_[parent].emplace(name, is_dir);
      if (parent.empty()) break;
      child = parent;
      is_dir = true;
    }
  }
}

void FileServer::ServeHttp(ResponseWriter& writer, const Request& request) const {
  const std::string url =
      (!request.path.empty() && request.path.front() == '/') ? request.path : "/" + request.path;
  constexpr std::string_view kIndexPage = "/index.html";
  if (url.size() >= kIndexPage.size() && url.ends_with(kIndexPage)) {
    LocalRedirect(writer, request, "./");
    return;
  }

  std::string name = Clean(url).substr(1);  // "" for the root
  const auto file = files_.find(name);
  const auto dir = dirs_.find(name);
  if (file == files_.end() && dir == dirs_.end()) {
    NotFound(writer);
    return;
  }
  if (dir != dirs_.end()) {
    if (url.back() != '/') {
      LocalRedirect(writer, request, Base(url) + "/");
      return;
    }
    const std::string index = name.empty() ? "index.html" : name + "/index.html";
    if (const auto it = files_.find(index); it != files_.end()) {
      ServeContent(writer, request, index, it->second);
      return;
    }
    ListDirectory(writer, dir->second);
    return;
  }
  if (url.back() == '/') {
    LocalRedirect(writer, request, "../" + Base(url));
    return;
  }
  ServeContent(writer, request, name, file->second);
}

void FileServer::ServeContent(ResponseWriter& writer, const Request& request, std::string_view name,
                              std::string_view contents) const {
  const int64_t size = static_cast<int64_t>(contents.size());
  writer.SetHeader("Content-Type", ContentTypeByExtension(name));

  // With no validators to compare, a conditional range request gets the whole body.
  std::optional<std::string> range_header = request.Header("Range");
  if (request.Header("If-Range")) range_header.reset();

  int status = 200;
  std::string_view body = contents;
  if (range_header && !range_header->empty()) {
    std::vector<ByteRange> ranges;
    switch (ParseRanges(*range_header, size, &ranges)) {
      case RangeError::kNone:
        break;
      case RangeError::kNoOverlap:
        if (size == 0) break;  // an empty body is answered whole
        writer.SetHeader("Content-Range", fmt::format("bytes */{}", size));
        WriteError(writer, "invalid range: failed to overlap", 416);
        return;
      case RangeError::kInvalid:
        WriteError(writer, "invalid range", 416);
        return;
    }
    int64_t total = 0;
    for (const ByteRange& r : ranges) total += r.length;
    // Several ranges, or ranges adding up to more than the body, get it whole.
    if (ranges.size() == 1 && total <= size) {
      const ByteRange& r = ranges.front();
      status = 206;
      body = contents.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length));
      writer.SetHeader("Content-Range",
                       fmt::format("bytes {}-{}/{}", r.start, r.start + r.length - 1, size));
    }
  }
  writer.SetHeader("Accept-Ranges", "bytes");
  writer.SetHeader("Content-Length", std::to_string(body.size()));
  writer.WriteHeader(status);
  if (request.method != "HEAD") writer.Write(body);
}

void FileServer::ListDirectory(ResponseWriter& writer,
                               const std::map<std::string, bool>& entries) const {
  writer.SetHeader("Content-Type", "text/html; charset=utf-8");
  std::string page =
      "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n";
  for (const auto& [name, is_dir] : entries) {
    const std::string entry = is_dir ? name + "/" : name;
    page += fmt::format("<a href=\"{}\">{}</a>\n", EntryHref(entry), HTMLEscape(entry));
  }
  page += "</pre>\n";
  writer.Write(page);
}

}  // namespace mavrel::interfaces::httpserver
