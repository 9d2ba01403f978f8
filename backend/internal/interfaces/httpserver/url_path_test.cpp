#include "interfaces/httpserver/url_path.hpp"

#include <gtest/gtest.h>

namespace mavrel::interfaces::httpserver {
namespace {

TEST(CleanPathTest, Table) {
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
  EXPECT_EQ("../a", Clean("../a"));
}

TEST(PathUnescapeTest, DecodesAndRejectsBrokenEscapes) {
  EXPECT_EQ("/a b/+", PathUnescape("/a%20b/+").value());
  EXPECT_EQ("1/2", PathUnescape("1%2f2").value());
  EXPECT_FALSE(PathUnescape("%zz").has_value());
  EXPECT_FALSE(PathUnescape("abc%4").has_value());
}

TEST(EscapePathTest, KeepsPathCharacters) {
  EXPECT_EQ("/a%20b/c$&+,:;=@-_.~", EscapePath("/a b/c$&+,:;=@-_.~"));
  EXPECT_EQ("/%E5%88%86%3F%23", EscapePath("/分?#"));
}

TEST(BaseTest, LastElement) {
  EXPECT_EQ("assets", Base("/assets"));
  EXPECT_EQ("x.js", Base("/assets/x.js/"));
  EXPECT_EQ("/", Base("/"));
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
