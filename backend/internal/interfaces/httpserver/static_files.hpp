#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// One file compiled into the executable. `path` is relative to the served
// root and uses "/" ("index.html", "assets/app.js"); every view refers to
// storage that lives as long as the program. The compressed forms are empty
// when the file has none. An immutable file's name changes with its
// contents, so caches may keep it for good.
struct EmbeddedFile {
  std::string_view path;
  std::string_view contents;
  std::string_view gzip = {};
  std::string_view brotli = {};
  bool immutable = false;
};

// Serves a fixed set of in-memory files under "/", the same way for every
// method: a directory answers its index.html or a listing of its entries,
// files are typed by extension and honour HEAD and single byte ranges.
// A file is sent compressed when it has a compressed form the request's
// Accept-Encoding takes, except to a Range request, which is always answered
// from the plain bytes. Every file carries a strong ETag (one per form) and
// Cache-Control: immutable files may be kept for a year, the others must be
// revalidated, which a matching If-None-Match answers with 304 on GET and
// HEAD.
// Canonical paths are enforced with 301s ("…/index.html" → "./", a directory
// without its trailing slash, a file with one); everything else is 404. The
// files carry no modification time, so no Last-Modified is sent.
class FileServer {
 public:
  static constexpr std::string_view kImmutableCaching = "public, max-age=31536000, immutable";
  static constexpr std::string_view kRevalidateCaching = "no-cache";

  explicit FileServer(const std::vector<EmbeddedFile>& files);

  void ServeHttp(ResponseWriter& writer, const Request& request) const;

 private:
  // A file as served: its forms and their tags.
  struct File {
    EmbeddedFile forms;
    std::string etag;         // of the plain contents
    std::string gzip_etag;    // of the gzip form
    std::string brotli_etag;  // of the brotli form
  };

  void ServeContent(ResponseWriter& writer, const Request& request, std::string_view name,
                    const File& file) const;
  void ListDirectory(ResponseWriter& writer, const std::map<std::string, bool>& entries) const;

  std::map<std::string, File, std::less<>> files_;
  // Directory path ("" for the root) → entry name → whether it is a directory.
  std::map<std::string, std::map<std::string, bool>, std::less<>> dirs_;
};

}  // namespace mavrel::interfaces::httpserver
