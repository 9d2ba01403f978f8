/*
 * Checks which pairs of a query survive decoding, what the getters return for them, and which
 * dropped ones Malformed reports.
 */
#include "interfaces/codec/query.hpp"

#include <gtest/gtest.h>

namespace mavrel::interfaces::codec {
namespace {

TEST(Query, FirstValueFormDecoding) {
  const Query q("type=%E9%A4%90+x&a=1&a=2&e=&e=late&bad=%zz&ok=%41&semi;colon=1&flag&=v&b=%2B");
  EXPECT_EQ("餐 x", q.Get("type"));
  EXPECT_EQ("1", q.Get("a"));
  EXPECT_EQ("", q.Get("e"));
  EXPECT_EQ("", q.Get("bad"));
  EXPECT_EQ("A", q.Get("ok"));
  // The name here is `semi;colon`, so the pair is dropped rather than split at the semicolon.
  EXPECT_EQ("", q.Get("semi"));
  EXPECT_EQ("", q.Get("flag"));
  EXPECT_EQ("v", q.Get(""));
  EXPECT_EQ("+", q.Get("b"));
  EXPECT_EQ("", q.Get("missing"));
}

TEST(Query, TellsWhichValuesHadBadEscapes) {
  const Query q("bad=%zz&cut=%&semi=a;b&nul=a%00b&ok=1&%zz=1");
  EXPECT_TRUE(q.Malformed("bad"));
  EXPECT_TRUE(q.Malformed("cut"));
  EXPECT_TRUE(q.Malformed("semi"));
  EXPECT_EQ("", q.Get("semi"));
  EXPECT_FALSE(q.Malformed("nul"));
  // The length is given because the text holds a NUL, which would otherwise end it.
  EXPECT_EQ(std::string("a\0b", 3), q.Get("nul"));
  EXPECT_FALSE(q.Malformed("ok"));
  EXPECT_FALSE(q.Malformed("missing"));
}

}  // namespace
}  // namespace mavrel::interfaces::codec
