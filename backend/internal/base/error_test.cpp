/*
 * Checks that errors compare by node and not by text, that a copy keeps its identity, and that
 * wrapping keeps each inner error within reach.
 */
#include "base/error.hpp"

#include <gtest/gtest.h>

namespace mavrel::base {
namespace {

TEST(ErrorTest, NoErrorIsFalseAndEmpty) {
  Error none;
  EXPECT_FALSE(none);
  EXPECT_EQ("", none.Text());
  EXPECT_FALSE(none.Unwrap());
}

TEST(ErrorTest, IdentityNotText) {
  const Error a = Error::New("分类不存在");
  const Error b = Error::New("分类不存在");
  EXPECT_TRUE(a.Is(a));
  EXPECT_FALSE(a.Is(b));
  EXPECT_FALSE(b.Is(a));
  const Error copy = a;
  EXPECT_TRUE(copy.Is(a));
}

TEST(ErrorTest, WrappedChainIsSearchedAtAnyDepth) {
  const Error base = Error::New("流水不存在");
  const Error once = Error::Wrap(base, "流水不存在: 7");
  const Error twice = Error::Wrap(once, "outer: 流水不存在: 7");
  EXPECT_EQ("outer: 流水不存在: 7", twice.Text());
  EXPECT_TRUE(twice.Is(base));
  EXPECT_TRUE(twice.Is(once));
  // The search runs from wrapper to wrapped, so an inner error does not match what wraps it.
  EXPECT_FALSE(base.Is(once));
  EXPECT_TRUE(twice.Unwrap().Is(base));
  EXPECT_EQ("流水不存在: 7", twice.Unwrap().Text());
}

}  // namespace
}  // namespace mavrel::base
