#include "interfaces/api/kept_answers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mavrel::interfaces::api {
namespace {

using domain::repository::ChangeCounts;

std::string Found(const KeptAnswers& kept, const std::string& key, ChangeCounts counts) {
  const auto body = kept.Find(key, counts);
  return body ? *body : "(none)";
}

TEST(KeptAnswersTest, ABodyIsFoundOnlyAtTheCountsItWasReadAt) {
  KeptAnswers kept;
  EXPECT_EQ("(none)", Found(kept, "/a", {1, 1}));
  kept.Keep("/a", {1, 1}, "A");
  kept.Keep("/b", {1, 1}, "B");
  EXPECT_EQ("A", Found(kept, "/a", {1, 1}));
  EXPECT_EQ("B", Found(kept, "/b", {1, 1}));
  EXPECT_EQ("(none)", Found(kept, "/a", {2, 1}));
  EXPECT_EQ("(none)", Found(kept, "/a", {1, 2}));

  // Newer counts drop what was read before them.
  kept.Keep("/a", {2, 1}, "A2");
  EXPECT_EQ("A2", Found(kept, "/a", {2, 1}));
  EXPECT_EQ("(none)", Found(kept, "/b", {2, 1}));
  EXPECT_EQ("(none)", Found(kept, "/b", {1, 1}));

  // A read that a change overtook is not kept, nor does it drop the newer.
  kept.Keep("/b", {1, 1}, "B");
  kept.Keep("/c", {2, 0}, "C");
  EXPECT_EQ("(none)", Found(kept, "/b", {1, 1}));
  EXPECT_EQ("(none)", Found(kept, "/c", {2, 0}));
  EXPECT_EQ("A2", Found(kept, "/a", {2, 1}));
}

TEST(KeptAnswersTest, TheOldestGoFirstPastTheByteBound) {
  KeptAnswers kept(10);
  kept.Keep("/a", {0, 0}, "aaaa");
  kept.Keep("/b", {0, 0}, "bbbb");
  kept.Keep("/c", {0, 0}, "cccc");
  EXPECT_EQ("(none)", Found(kept, "/a", {0, 0}));
  EXPECT_EQ("bbbb", Found(kept, "/b", {0, 0}));
  EXPECT_EQ("cccc", Found(kept, "/c", {0, 0}));
  // A body over the bound alone is never kept and drops nothing.
  kept.Keep("/d", {0, 0}, std::string(11, 'd'));
  EXPECT_EQ("(none)", Found(kept, "/d", {0, 0}));
  EXPECT_EQ("bbbb", Found(kept, "/b", {0, 0}));
}

}  // namespace
}  // namespace mavrel::interfaces::api
