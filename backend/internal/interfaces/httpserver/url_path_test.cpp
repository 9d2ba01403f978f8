/*
 * Pins down the URL path helpers with fixed inputs and expected outputs. Each test passes literals
 * to one function and compares the result, so the tests share no state and may run in any order.
 * Where there are many inputs they sit in a table, and a mismatch is printed with the input that
 * caused it.
 */
#include "interfaces/httpserver/url_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace mavrel::interfaces::httpserver {
namespace {

TEST(CleanPathTest, Table) {
  // A trailing slash survives the removal of dots: "/a/b/../" gives "/a/", while "/a/b/.." gives
  // "/a".
  const std::pair<const char*, const char*> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/api/categories", "/api/categories"},
      {"/api//categories", "/api/categories"},
      {"/api/./categories", "/api/categories"},
      {"/api/x/../categories", "/api/categories"},
      {"/../..", "/"},
      {"/assets/", "/assets/"},
      {"/assets//", "/assets/"},
      {"/a/b/..", "/a"},
      {"/a/b/../", "/a/"},
      {"api", "/api"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(want, CleanPath(in)) << in;
}

TEST(CleanTest, DropsTrailingSlash) {
  EXPECT_EQ("/assets", Clean("/assets/"));
  EXPECT_EQ(".", Clean(""));
  EXPECT_EQ("a/c", Clean("a/b/../c"));
  // With no root to stop at, a leading ".." has nothing to cancel and stays.
  EXPECT_EQ("../a", Clean("../a"));
}

TEST(PathUnescapeTest, DecodesAndRejectsBrokenEscapes) {
  EXPECT_EQ("/a b/+", PathUnescape("/a%20b/+").value());
  // Once decoded, %2f can no longer be told from a separator.
  EXPECT_EQ("1/2", PathUnescape("1%2f2").value());
  EXPECT_FALSE(PathUnescape("%zz").has_value());
  EXPECT_FALSE(PathUnescape("abc%4").has_value());
}

TEST(EscapePathTest, KeepsPathCharacters) {
  EXPECT_EQ("/a%20b/c$&+,:;=@-_.~", EscapePath("/a b/c$&+,:;=@-_.~"));
  // Escaping goes byte by byte: 分 is three UTF-8 bytes, so it becomes three escapes. A bare "?"
  // would begin the query.
  EXPECT_EQ("/%E5%88%86%3F%23", EscapePath("/分?#"));
}

TEST(BaseTest, LastElement) {
  EXPECT_EQ("assets", Base("/assets"));
  EXPECT_EQ("x.js", Base("/assets/x.js/"));
  EXPECT_EQ("/", Base("/"));
}

TEST(SplitRequestTargetTest, OriginAbsoluteAndAsteriskForms) {
  const struct {
    std::string_view target;
    bool ok;
    std::string path;
    std::string query;
  } cases[] = {
      {"/a%20b?x=1&y", true, "/a b", "x=1&y"},
      {"/", true, "/", ""},
      {"http://127.0.0.1:18080/api/x?q=%41", true, "/api/x", "q=%41"},
      {"http://127.0.0.1:18080", true, "/", ""},
      {"http://h?x", true, "/", "x"},
      {"*", true, "*", ""},
      {"/%zz", false, "", ""},
      {"api/x", false, "", ""},
      {"://h/x", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string path;
    std::string query;
    ASSERT_EQ(c.ok, SplitRequestTarget(c.target, &path, &query)) << c.target;
    // Rows that must fail carry no expected path or query, so there is nothing more to compare.
    if (!c.ok) continue;
    EXPECT_EQ(c.path, path) << c.target;
    EXPECT_EQ(c.query, query) << c.target;
  }
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
