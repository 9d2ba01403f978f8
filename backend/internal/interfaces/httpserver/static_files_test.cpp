/*
 * Checks the file server's answers as a client sees them: status, headers and body. Most tests
 * send a request through the fixture's Serve, which calls the server directly and returns what a
 * recorder captured; one writes through a BufferedResponse to look at the raw bytes. The first
 * fixture holds plain files only, and the derived one replaces its server with files that have
 * compressed forms, to cover content coding, tags and revalidation.
 */
#include "interfaces/httpserver/static_files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/httpserver/buffered_response.hpp"
#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

constexpr std::string_view kPage = "<!doctype html><div id=\"app\"></div>\n";
// 27 bytes long, with the digit 0 at offset 13; the expected values in the range tests are counted
// from this.
constexpr std::string_view kScript = "console.log('0123456789');\n";
constexpr std::string_view kStyle = "body{margin:0}\n";

// Holds a server with an index page at the root and an "assets" directory without one, so both
// ways of answering a directory can be reached. Each Serve call uses a fresh request and recorder,
// so no headers carry over between calls.
class FileServerTest : public ::testing::Test {
 protected:
  ResponseRecorder Serve(const std::string& method, const std::string& target,
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
    Request req = TestRequest(method, target);
    req.headers = std::move(headers);
    ResponseRecorder rec;
    server_.ServeHttp(rec, req);
    return rec;
  }

  FileServer server_{
      {{"index.html", kPage}, {"assets/index-A1.js", kScript}, {"assets/index-B2.css", kStyle}}};
};

// Runs the routing rules row by row. "/assets/index.html" is redirected although no such file
// exists, because the suffix is tested before the lookup, and a query survives the redirect. POST
// and DELETE get the file just as GET does. "/index.html/x" is a 404, since a file has no entries
// below it.
TEST_F(FileServerTest, AnswerTable) {
  const struct {
    const char* method;
    const char* target;
    int status;
    const char* location;  // for redirects
    std::string_view body;
    const char* type;
  } cases[] = {
      {"GET", "/", 200, "", kPage, "text/html; charset=utf-8"},
      {"POST", "/", 200, "", kPage, "text/html; charset=utf-8"},
      {"GET", "/assets/index-A1.js", 200, "", kScript, "text/javascript; charset=utf-8"},
      {"DELETE", "/assets/index-B2.css", 200, "", kStyle, "text/css; charset=utf-8"},
      {"GET", "/index.html", 301, "./", "", ""},
      {"GET", "/assets/index.html", 301, "./", "", ""},
      {"GET", "/index.html?x=1", 301, "./?x=1", "", ""},
      {"GET", "/assets", 301, "assets/", "", ""},
      {"GET", "/assets/index-A1.js/", 301, "../index-A1.js", "", ""},
      {"GET", "/api/categories", 404, "", "404 page not found\n", "text/plain; charset=utf-8"},
      {"DELETE", "/api/categories", 404, "", "404 page not found\n", "text/plain; charset=utf-8"},
      {"GET", "/assets/missing.js", 404, "", "404 page not found\n", "text/plain; charset=utf-8"},
      {"GET", "/index.html/x", 404, "", "404 page not found\n", "text/plain; charset=utf-8"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as the rows share the same assertions.
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const ResponseRecorder rec = Serve(c.method, c.target);
    EXPECT_EQ(c.status, rec.status);
    EXPECT_EQ(c.body, rec.body);
    EXPECT_EQ(c.type, rec.Header("Content-Type"));
    EXPECT_EQ(c.location, rec.Header("Location"));
    EXPECT_FALSE(rec.HasHeader("Last-Modified"));
    if (c.status == 200) {
      EXPECT_EQ("bytes", rec.Header("Accept-Ranges"));
      EXPECT_EQ(std::to_string(c.body.size()), rec.Header("Content-Length"));
    }
    if (c.status == 404) {
      EXPECT_EQ("nosniff", rec.Header("X-Content-Type-Options"));
    }
  }
}

// "assets" has no index.html, so the listing is sent. The entries come in the order of the map's
// keys, which makes the exact comparison of the page stable.
TEST_F(FileServerTest, DirectoryWithoutIndexIsListed) {
  const ResponseRecorder rec = Serve("GET", "/assets/");
  EXPECT_EQ(200, rec.status);
  EXPECT_EQ("text/html; charset=utf-8", rec.Header("Content-Type"));
  EXPECT_EQ(
      "<!doctype html>\n<meta name=\"viewport\" content=\"width=device-width\">\n<pre>\n"
      "<a href=\"index-A1.js\">index-A1.js</a>\n<a "
      "href=\"index-B2.css\">index-B2.css</a>\n</pre>\n",
      rec.body);
}

// Covers ranges that fit, that are cut to the file and that fail. With 27 bytes the last offset is
// 26, so "20-1000" ends at 26 and "-1000" covers the whole file yet stays a 206. "27-" starts one
// past the end and gets a 416 naming the size, while a malformed header gets a 416 without
// Content-Range.
TEST_F(FileServerTest, ByteRanges) {
  const std::string size = std::to_string(kScript.size());  // 27
  const struct {
    const char* range;
    int status;
    const char* content_range;
    std::string_view body;
  } cases[] = {
      {"bytes=0-6", 206, "bytes 0-6/27", kScript.substr(0, 7)},
      {"bytes=13-", 206, "bytes 13-26/27", kScript.substr(13)},
      {"bytes=-3", 206, "bytes 24-26/27", kScript.substr(24)},
      {"bytes=20-1000", 206, "bytes 20-26/27", kScript.substr(20)},
      {"bytes=-1000", 206, "bytes 0-26/27", kScript},
      {"bytes=0-1,4-5", 200, "", kScript},  // several ranges: the whole body
      {"bytes=27-", 416, "bytes */27", "invalid range: failed to overlap\n"},
      {"bytes=-0", 416, "bytes */27", "invalid range: failed to overlap\n"},
      {"bytes=5-2", 416, "", "invalid range\n"},
      {"items=0-1", 416, "", "invalid range\n"},
      {"bytes=x-1", 416, "", "invalid range\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    const ResponseRecorder rec = Serve("GET", "/assets/index-A1.js", {{"Range", c.range}});
    EXPECT_EQ(c.status, rec.status);
    EXPECT_EQ(c.content_range, rec.Header("Content-Range"));
    EXPECT_EQ(c.body, rec.body);
    // A 416 carries an error text in place of file bytes, so its length is not checked here.
    if (c.status != 416) {
      EXPECT_EQ(std::to_string(c.body.size()), rec.Header("Content-Length"));
    }
  }
  // A conditional range whose tag is not the file's: whole body.
  const ResponseRecorder rec =
      Serve("GET", "/assets/index-A1.js", {{"Range", "bytes=0-1"}, {"If-Range", "\"x\""}});
  // The foreign tag drops the Range header before it is parsed, so the answer is a plain 200.
  EXPECT_EQ(200, rec.status);
  EXPECT_EQ(kScript, rec.body);
}

// Uses a BufferedResponse, since what matters here is the bytes that would reach the client. The
// writer is told of HEAD through its options and the server through the request's method.
TEST_F(FileServerTest, HeadOverTheWireHasTheLengthButNoBody) {
  std::string wire;
  Logger logger([](std::string_view) {});
  ResponseOptions options;
  options.head = true;
  BufferedResponse w(
      [&](std::string_view b) {
        // Collects the output; the default-constructed Error reports success to the writer.
        wire.append(b);
        return base::Error();
      },
      logger, options);
  Request req;
  req.method = "HEAD";
  // The target has no query and no escapes, so path and target are the same.
  req.target = req.path = "/assets/index-B2.css";
  server_.ServeHttp(w, req);
  // Finish comes before the checks on `wire`, as the writer may still hold output until then.
  ASSERT_FALSE(w.Finish());
  EXPECT_TRUE(wire.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(std::string::npos,
            wire.find("\r\nContent-Length: " + std::to_string(kStyle.size()) + "\r\n"));
  EXPECT_NE(std::string::npos, wire.find("\r\nContent-Type: text/css; charset=utf-8\r\n"));
  // Ending in the blank line that closes the header shows that no body followed.
  EXPECT_TRUE(wire.ends_with("\r\n\r\n"));
}

// A page and a script with stand-in compressed forms: the server sends them
// as they are, so their bytes show which form went out.
class CompressedFilesTest : public FileServerTest {
 protected:
  static constexpr std::string_view kPageGzip = "page-gzip";
  static constexpr std::string_view kScriptGzip = "script-gzip";
  static constexpr std::string_view kScriptBrotli = "script-br";

  // The page has gzip only, the script has both forms and is immutable, and the style sheet has
  // neither. The base class has already built its server, so it is replaced here. The server keeps
  // views of the contents, which is why these are constants with static storage.
  CompressedFilesTest() {
    server_ = FileServer({{"index.html", kPage, kPageGzip, {}, false},
                          {"assets/index-A1.js", kScript, kScriptGzip, kScriptBrotli, true},
                          {"assets/index-B2.css", kStyle}});
  }
};

// At equal weight brotli wins over gzip; otherwise the higher q decides, so "gzip;q=0.5, br;q=0.4"
// gives gzip. A q of 0 rules a coding out, "*" stands for codings not named, names ignore case and
// "x-gzip" counts as gzip. The page with "br" comes plain because it has no brotli form.
TEST_F(CompressedFilesTest, AcceptEncodingPicksTheForm) {
  const struct {
    const char* target;
    const char* accept;  // nullptr: no header
    const char* coding;
    std::string_view body;
  } cases[] = {
      {"/assets/index-A1.js", nullptr, "", kScript},
      {"/assets/index-A1.js", "gzip", "gzip", kScriptGzip},
      {"/assets/index-A1.js", "gzip, deflate, br", "br", kScriptBrotli},
      {"/assets/index-A1.js", "BR;q=0, x-gzip", "gzip", kScriptGzip},
      {"/assets/index-A1.js", "gzip;q=0.5, br;q=0.4", "gzip", kScriptGzip},
      {"/assets/index-A1.js", "*", "br", kScriptBrotli},
      {"/assets/index-A1.js", "*;q=0.1, br;q=0", "gzip", kScriptGzip},
      {"/assets/index-A1.js", "gzip;q=0, deflate", "", kScript},
      {"/assets/index-A1.js", "identity", "", kScript},
      {"/", "gzip, deflate, br", "gzip", kPageGzip},
      {"/", "br", "", kPage},
      {"/assets/index-B2.css", "gzip, br", "", kStyle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + (c.accept ? c.accept : "(none)"));
    std::vector<std::pair<std::string, std::string>> headers;
    // A null entry leaves the header out altogether, which differs from sending an empty one.
    if (c.accept != nullptr) headers.emplace_back("Accept-Encoding", c.accept);
    const ResponseRecorder rec = Serve("GET", c.target, headers);
    EXPECT_EQ(200, rec.status);
    EXPECT_EQ(c.body, rec.body);
    EXPECT_EQ(c.coding, rec.Header("Content-Encoding"));
    EXPECT_EQ(std::to_string(c.body.size()), rec.Header("Content-Length"));
    // Vary is expected on plain answers too if the file has compressed forms, because a cache must
    // not reuse them for a client that would get another form.
    const bool has_forms = std::string_view(c.target) != "/assets/index-B2.css";
    EXPECT_EQ(has_forms ? "Accept-Encoding" : "", rec.Header("Vary"));

    // HEAD has to report the same length, coding and tag as GET, with only the body missing.
    const ResponseRecorder head = Serve("HEAD", c.target, headers);
    EXPECT_EQ("", head.body);
    EXPECT_EQ(rec.Header("Content-Length"), head.Header("Content-Length"));
    EXPECT_EQ(rec.Header("Content-Encoding"), head.Header("Content-Encoding"));
    EXPECT_EQ(rec.Header("ETag"), head.Header("ETag"));
  }
}

// A Range header overrides Accept-Encoding, so offsets 0-6 are those of the plain script. Vary is
// still sent, as the file does have other forms.
TEST_F(CompressedFilesTest, RangesCountThePlainBytes) {
  const ResponseRecorder rec = Serve("GET", "/assets/index-A1.js",
                                     {{"Accept-Encoding", "gzip, br"}, {"Range", "bytes=0-6"}});
  EXPECT_EQ(206, rec.status);
  EXPECT_EQ(kScript.substr(0, 7), rec.body);
  EXPECT_EQ("", rec.Header("Content-Encoding"));
  EXPECT_EQ("Accept-Encoding", rec.Header("Vary"));
  // A ranged answer carries the plain form's tag, which is the one If-Range accepts below.
  const std::string plain_tag = rec.Header("ETag");

  // If-Range holding the plain bytes' tag keeps the range; any other tag
  // gets the whole file, compressed as accepted.
  const ResponseRecorder same =
      Serve("GET", "/assets/index-A1.js", {{"Range", "bytes=0-6"}, {"If-Range", plain_tag}});
  EXPECT_EQ(206, same.status);
  EXPECT_EQ(kScript.substr(0, 7), same.body);
  const ResponseRecorder other =
      Serve("GET", "/assets/index-A1.js",
            {{"Accept-Encoding", "gzip"}, {"Range", "bytes=0-6"}, {"If-Range", "\"x\""}});
  EXPECT_EQ(200, other.status);
  EXPECT_EQ(kScriptGzip, other.body);
}

// Checks the two caching policies, then revalidates the page with different If-None-Match values.
// The page is requested with gzip, so `page_tag` is the gzip form's tag.
TEST_F(CompressedFilesTest, CachingHeadersAndRevalidation) {
  const ResponseRecorder page = Serve("GET", "/", {{"Accept-Encoding", "gzip"}});
  EXPECT_EQ("no-cache", page.Header("Cache-Control"));
  const std::string page_tag = page.Header("ETag");
  // An ASSERT, because the table below cuts the opening quote off this tag and relies on it being
  // there.
  ASSERT_TRUE(page_tag.size() > 2 && page_tag.front() == '"' && page_tag.back() == '"');
  const ResponseRecorder script = Serve("GET", "/assets/index-A1.js");
  EXPECT_EQ("public, max-age=31536000, immutable", script.Header("Cache-Control"));
  // Each form has a tag of its own.
  const ResponseRecorder plain_page = Serve("GET", "/");
  EXPECT_NE(page_tag, plain_page.Header("ETag"));

  // Weak tags, lists and "*" match as well. A tag without its opening quote does not, and POST
  // ignores the condition and gets the page with 200.
  const struct {
    const char* method;
    std::string if_none_match;
    int status;
  } cases[] = {
      {"GET", page_tag, 304},
      {"HEAD", page_tag, 304},
      {"GET", "W/" + page_tag, 304},
      {"GET", "\"other\", " + page_tag, 304},
      {"GET", plain_page.Header("ETag"), 304},  // a copy of another form is as good
      {"GET", "*", 304},
      {"GET", "\"other\"", 200},
      {"GET", page_tag.substr(1), 200},  // unquoted
      {"POST", page_tag, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.if_none_match);
    const ResponseRecorder rec =
        Serve(c.method, "/", {{"Accept-Encoding", "gzip"}, {"If-None-Match", c.if_none_match}});
    EXPECT_EQ(c.status, rec.status);
    // Stays the gzip tag even when the plain form's tag matched, since the request still accepts
    // gzip.
    EXPECT_EQ(page_tag, rec.Header("ETag"));
    EXPECT_EQ("no-cache", rec.Header("Cache-Control"));
    EXPECT_EQ("Accept-Encoding", rec.Header("Vary"));
    if (c.status == 304) {
      EXPECT_EQ("", rec.body);
      // The 304 is sent before the headers describing a body are set.
      EXPECT_FALSE(rec.HasHeader("Content-Length"));
      EXPECT_FALSE(rec.HasHeader("Content-Encoding"));
    }
  }
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
