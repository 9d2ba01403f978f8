#include "interfaces/httpserver/static_files.hpp"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/httpserver/buffered_response.hpp"
#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::httpserver {
namespace {

constexpr std::string_view kPage = "<!doctype html><div id=\"app\"></div>\n";
constexpr std::string_view kScript = "console.log('0123456789');\n";
constexpr std::string_view kStyle = "body{margin:0}\n";

class FileServerTest : public ::testing::Test {
 protected:
  ResponseRecorder Serve(const std::string& method, const std::string& target,
                         std::vector<std::pair<std::string, std::string>> headers = {}) {
    Request req;
    req.method = method;
    req.target = target;
    const size_t q = target.find('?');
    req.path = target.substr(0, q);
    if (q != std::string::npos) req.raw_query = target.substr(q + 1);
    req.headers = std::move(headers);
    ResponseRecorder rec;
    server_.ServeHttp(rec, req);
    return rec;
  }

  FileServer server_{
      {{"index.html", kPage}, {"assets/index-A1.js", kScript}, {"assets/index-B2.css", kStyle}}};
};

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
    if (c.status != 416) {
      EXPECT_EQ(std::to_string(c.body.size()), rec.Header("Content-Length"));
    }
  }
  // A conditional range cannot be checked without validators: whole body.
  const ResponseRecorder rec =
      Serve("GET", "/assets/index-A1.js", {{"Range", "bytes=0-1"}, {"If-Range", "\"x\""}});
  EXPECT_EQ(200, rec.status);
  EXPECT_EQ(kScript, rec.body);
}

TEST_F(FileServerTest, HeadOverTheWireHasTheLengthButNoBody) {
  std::string wire;
  Logger logger([](std::string_view) {});
  ResponseOptions options;
  options.head = true;
  BufferedResponse w(
      [&](std::string_view b) {
        wire.append(b);
        return base::Error();
      },
      logger, options);
  Request req;
  req.method = "HEAD";
  req.target = req.path = "/assets/index-B2.css";
  server_.ServeHttp(w, req);
  ASSERT_FALSE(w.Finish());
  EXPECT_TRUE(wire.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(std::string::npos,
            wire.find("\r\nContent-Length: " + std::to_string(kStyle.size()) + "\r\n"));
  EXPECT_NE(std::string::npos, wire.find("\r\nContent-Type: text/css; charset=utf-8\r\n"));
  EXPECT_TRUE(wire.ends_with("\r\n\r\n"));
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
