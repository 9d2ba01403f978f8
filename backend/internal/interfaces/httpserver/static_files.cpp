/*
 * Answers HTTP requests from an in-memory set of files. The constructor builds two maps, one from
 * path to file and tags, the other from directory to entries; the serving methods are const and
 * only read them. ServeHttp turns the request path into a key for both maps and picks a redirect,
 * a 404, a file or a listing. For a file, ServeContent chooses the form to send, checks the
 * client's cached tag, applies a byte range, and only then writes status and body.
 */
#include "interfaces/httpserver/static_files.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "interfaces/httpserver/byte_ranges.hpp"
#include "interfaces/httpserver/content_coding.hpp"
#include "interfaces/httpserver/content_type.hpp"
#include "interfaces/httpserver/entity_tag.hpp"
#include "interfaces/httpserver/replies.hpp"
#include "interfaces/httpserver/url_path.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

// A directory entry's link: escaped as a path, and kept from reading as a
// scheme when its first segment holds a colon.
std::string EntryHref(std::string_view name) {
  std::string href = EscapePath(name);
  const size_t colon = href.find(':');
  // EscapePath leaves colons alone, so "a:b.txt" would read as a URL of scheme "a"; it becomes
  // "./a:b.txt". Without a slash, find returns npos, which compares greater than the colon's
  // position.
  if (colon != std::string::npos && href.find('/') > colon) href = "./" + href;
  return href;
}

// A strong tag of `contents`: their 64-bit FNV-1a hash in hex, quoted, with
// `suffix` for a compressed form.
std::string ContentTag(std::string_view contents, std::string_view suffix) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : contents) {
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
    // also flip the hash's upper bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return fmt::format("\"{:016x}{}\"", hash, suffix);
}

}  // namespace

FileServer::FileServer(const std::vector<EmbeddedFile>& files) {
  // Creates the root even for an empty file list, so that "/" gets a listing and not a 404.
  dirs_[""];
  for (const EmbeddedFile& file : files) {
    const std::string path(file.path);
    // All three tags hash the plain contents, so only the suffix tells the forms apart. If a path
    // occurs twice, emplace keeps the first file.
    files_.emplace(path,
                   File{file, ContentTag(file.contents, ""), ContentTag(file.contents, "-gzip"),
                        ContentTag(file.contents, "-br")});
    std::string child = path;
    bool is_dir = false;
    // Climbs from the file to the root, entering each step in its parent: "a/b/c.js" adds c.js to
    // "a/b", then b to "a" and a to "", the last two as directories. Entries already there are
    // left alone, so a shared directory is listed once.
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
  // Tested before the lookup, so the redirect is sent even where no such file exists. The slash in
  // the suffix lets a name like "/myindex.html" through.
  if (url.size() >= kIndexPage.size() && url.ends_with(kIndexPage)) {
    LocalRedirect(writer, request, "./");
    return;
  }

  // The url starts with "/", so the cleaned path does too and ".." cannot climb above the root:
  // "/assets/x/../a.js" gives "assets/a.js", the form of the map keys.
  std::string name = Clean(url).substr(1);  // "" for the root
  const auto file = files_.find(name);
  const auto dir = dirs_.find(name);
  if (file == files_.end() && dir == dirs_.end()) {
    NotFound(writer);
    return;
  }
  if (dir != dirs_.end()) {
    // Relative links in an index or listing resolve inside the directory only if its URL ends in a
    // slash.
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
    // Seen from "/assets/a.js/", the link "../a.js" leads to "/assets/a.js".
    LocalRedirect(writer, request, "../" + Base(url));
    return;
  }
  ServeContent(writer, request, name, file->second);
}

void FileServer::ServeContent(ResponseWriter& writer, const Request& request, std::string_view name,
                              const File& file) const {
  const std::string_view contents = file.forms.contents;
  const int64_t size = static_cast<int64_t>(contents.size());

  // A conditional range request gets the whole body unless its tag is the
  // plain contents' own.
  std::optional<std::string> range_header = request.Header("Range");
  if (const auto if_range = request.Header("If-Range");
      if_range && !IfRangeMatches(*if_range, file.etag)) {
    range_header.reset();
  }
  // Byte ranges count the plain bytes, so a Range request is never compressed.
  const ContentCoding coding =
      range_header && !range_header->empty()
          ? ContentCoding::kIdentity
          : ChooseContentCoding(request.Header("Accept-Encoding").value_or(""),
                                !file.forms.gzip.empty(), !file.forms.brotli.empty());
  std::string_view form = contents;
  // Moves together with `form`, so that the ETag sent names the form chosen.
  const std::string* etag = &file.etag;
  if (coding == ContentCoding::kGzip) {
    form = file.forms.gzip;
    etag = &file.gzip_etag;
  } else if (coding == ContentCoding::kBrotli) {
    form = file.forms.brotli;
    etag = &file.brotli_etag;
  }
  // Set on the answers that carry the file or confirm the cached copy.
  const auto set_caching = [&] {
    writer.SetHeader("Cache-Control",
                     file.forms.immutable ? kImmutableCaching : kRevalidateCaching);
    writer.SetHeader("ETag", *etag);
    if (!file.forms.gzip.empty() || !file.forms.brotli.empty()) {
      writer.SetHeader("Vary", "Accept-Encoding");
    }
  };

  if (request.method == "GET" || request.method == "HEAD") {
    // A cached copy of any of the file's forms is still good.
    if (const auto none_match = request.Header("If-None-Match");
        none_match &&
        (NoneMatchNames(*none_match, file.etag) || NoneMatchNames(*none_match, file.gzip_etag) ||
         NoneMatchNames(*none_match, file.brotli_etag))) {
      // Returning here keeps Content-Type, Content-Length and Content-Encoding off the 304. Its
      // ETag is that of the form this request would get now, even if another form's tag matched.
      set_caching();
      writer.WriteHeader(304);
      return;
    }
  }
  writer.SetHeader("Content-Type", ContentTypeByExtension(name));

  int status = 200;
  std::string_view body = form;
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
      // A Range header still present has forced the identity coding, so slicing the plain contents
      // agrees with the ETag.
      body = contents.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.length));
      // The last position is inclusive: start 13 and length 14 of 27 bytes give "bytes 13-26/27".
      writer.SetHeader("Content-Range",
                       fmt::format("bytes {}-{}/{}", r.start, r.start + r.length - 1, size));
    }
  }
  set_caching();
  if (coding != ContentCoding::kIdentity) {
    writer.SetHeader("Content-Encoding", ContentCodingName(coding));
  }
  writer.SetHeader("Accept-Ranges", "bytes");
  // Set for HEAD as well, which reports the length a GET would have.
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
    // The slash makes a subdirectory's link point straight at its canonical URL, without a
    // redirect.
    const std::string entry = is_dir ? name + "/" : name;
    page += fmt::format("<a href=\"{}\">{}</a>\n", EntryHref(entry), HTMLEscape(entry));
  }
  page += "</pre>\n";
  writer.Write(page);
}

}  // namespace mavrel::interfaces::httpserver
