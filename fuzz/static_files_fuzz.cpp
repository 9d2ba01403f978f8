// The static file server over any path, method and Range header: it
// answers only with the embedded files (whole or one slice of one), a
// listing, a redirect or an error, and never anything else.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/static_files.hpp"

namespace http = mavrel::interfaces::httpserver;

namespace {

const std::vector<http::EmbeddedFile>& Files() {
  // Built once and kept for the whole process, like the static server made from it.
  static const std::vector<http::EmbeddedFile> kFiles = {
      {"index.html", "<!doctype html><title>page</title>"},
      {"assets/index-1a2b.js", "console.log('script')"},
      {"assets/index-1a2b.css", "body{margin:0}"},
      {"docs/notes/readme.txt", "plain text, no index here"},
      {"empty.txt", ""},
  };
  return kFiles;
}

// Any contiguous run passes, such as "margin" from the stylesheet. An empty body is found in every
// file, so the caller has to rule it out first.
bool IsSliceOfAFile(const std::string& body) {
  for (const http::EmbeddedFile& f : Files()) {
    if (f.contents.find(body) != std::string_view::npos) return true;
  }
  return false;
}

// Only the full contents match; an empty body passes through empty.txt.
bool IsAFile(const std::string& body) {
  for (const http::EmbeddedFile& f : Files()) {
    if (f.contents == body) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const http::FileServer server(Files());
  FuzzedDataProvider in(data, size);
  http::Request request;
  request.method = in.PickValueInArray({"GET", "HEAD", "POST", "PUT"});
  if (in.ConsumeBool()) request.headers.emplace_back("Range", in.ConsumeRandomLengthString(40));
  if (in.ConsumeBool()) request.headers.emplace_back("If-Range", "x");
  // The path takes all the bytes left, so it must be read after the method and headers.
  request.path = in.ConsumeRemainingBytesAsString();
  request.target = request.path;

  http::ResponseRecorder answer;
  server.ServeHttp(answer, request);
  // The newline after the doctype tells a listing from index.html, whose doctype runs straight
  // into its title.
  const bool listing = answer.body.starts_with("<!doctype html>\n<meta name=\"viewport\"");
  switch (answer.status) {
    case 200:
      if (request.method != "HEAD" && !IsAFile(answer.body) && !listing) __builtin_trap();
      break;
    case 206:
      // HEAD bodies are not compared with the files, here or under 200.
      if (request.method != "HEAD" && (answer.body.empty() || !IsSliceOfAFile(answer.body)))
        __builtin_trap();
      break;
    case 301:
      if (answer.Header("Location").empty()) __builtin_trap();
      break;
    // These statuses pass with any body.
    case 304:
    case 404:
    case 416:
      break;
    default:
      // Any other status, such as 405 or 500, stops the run, so POST and PUT must also end in a
      // status listed above.
      __builtin_trap();
  }
  return 0;
}
