#include "interfaces/httpserver/static_files.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "interfaces/httpserver/byte_ranges.hpp"
#include "interfaces/httpserver/content_type.hpp"
#include "interfaces/httpserver/replies.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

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
