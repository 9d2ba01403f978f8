#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// One file compiled into the executable. `path` is relative to the served
// root and uses "/" ("index.html", "assets/app.js"); both views refer to
// storage that lives as long as the program.
struct EmbeddedFile {
  std::string_view path;
  std::string_view contents;
};

// Serves a fixed set of in-memory files under "/", the same way for every
// method: a directory answers its index.html or a listing of its entries,
// files are typed by extension and honour HEAD and single byte ranges.
// Canonical paths are enforced with 301s ("…/index.html" → "./", a directory
// without its trailing slash, a file with one); everything else is 404. The
// files carry no modification time, so no Last-Modified is sent.
class FileServer {
 public:
  explicit FileServer(const std::vector<EmbeddedFile>& files);

  void ServeHttp(ResponseWriter& writer, const Request& request) const;

 private:
  void ServeContent(ResponseWriter& writer, const Request& request, std::string_view name,
                    std::string_view contents) const;
  void ListDirectory(ResponseWriter& writer, const std::map<std::string, bool>& entries) const;

  std::map<std::string, std::string_view, std::less<>> files_;
  // Directory path ("" for the root) → entry name → whether it is a directory.
  std::map<std::string, std::map<std::string, bool>, std::less<>> dirs_;
};

}  // namespace mavrel::interfaces::httpserver
