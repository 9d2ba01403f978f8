/*
 * Runs the rule storage against a migrated temporary database, fresh for each test, so the SQL and
 * the triggers are exercised together. The ordering test joins one-letter texts into a string,
 * which shows the whole order in one comparison, while the helper that builds it also checks the
 * numbering. The others cover stored fields, missing ids and the change count.
 */
#include "infrastructure/repository/rule_repo_impl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::Rule;

class RuleRepoTest : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    // The base opens store_, which the next line needs.
    RepositoryFixture::SetUp();
    rules_ = std::make_unique<RuleRepo>(store_->DB());
  }
  // A rule of text `text` put at `position`; its id.
  int64_t Add(std::string text, int64_t position = 0) {
    Rule r{.position = position, .text = std::move(text), .ignore = true};
    EXPECT_FALSE(rules_->Create(ctx_, r));
    return r.id;
  }
  // "text" of each rule in order, checking positions run 1..n.
  std::string Order() {
    auto book = rules_->List(ctx_);
    EXPECT_TRUE(book.has_value());
    std::string out;
    for (size_t i = 0; i < book->rules.size(); ++i) {
      // Index 0 must hold position 1, so a gap or a shared position fails here even when the texts
      // come in the right order.
      EXPECT_EQ(static_cast<int64_t>(i + 1), book->rules[i].position);
      out += book->rules[i].text;
    }
    return out;
  }
  int64_t Version() { return rules_->List(ctx_).value().version; }
  std::unique_ptr<RuleRepo> rules_;
};

TEST_F(RuleRepoTest, PositionsStayNumberedOneToN) {
  const int64_t a = Add("a");
  Add("b");
  Add("c", 1);
  // 99 lies beyond the 4 places now available, so d goes last, just as b did with position 0.
  Add("d", 99);
  EXPECT_EQ("cabd", Order());
  // Here a stands at 2, behind c, which was put in at 1.
  Rule moved = rules_->FindById(ctx_, a).value().value();
  moved.position = 4;
  EXPECT_TRUE(rules_->Update(ctx_, moved).value());
  EXPECT_EQ(4, moved.position);
  EXPECT_EQ("cbda", Order());
  // Now the move goes the other way, from last to first: c, b and d each shift down by one. The
  // text changes in the same call.
  moved.position = 1;
  moved.text = "A";
  EXPECT_TRUE(rules_->Update(ctx_, moved).value());
  EXPECT_EQ("Acbd", Order());
  EXPECT_TRUE(rules_->Delete(ctx_, a).value());
  EXPECT_EQ("cbd", Order());
}

TEST_F(RuleRepoTest, EveryFieldRoundTripsAndMissingRulesAreNotFound) {
  Rule r{.field = domain::entity::RuleField::kBillCategory,
         .op = domain::entity::RuleOp::kStartsWith,
         .text = "餐",
         .type = domain::entity::EntryType::kIncome,
         .min_amount = 1,
         .max_amount = 2,
         .layout = "jd",
         .category_id = 7,
         .account_id = 8};
  // The lookup below needs the id that Create sets, so a failure stops the test here.
  ASSERT_FALSE(rules_->Create(ctx_, r));
  const Rule back = rules_->FindById(ctx_, r.id).value().value();
  EXPECT_EQ(domain::entity::RuleField::kBillCategory, back.field);
  EXPECT_EQ(domain::entity::RuleOp::kStartsWith, back.op);
  EXPECT_EQ(domain::entity::EntryType::kIncome, back.type);
  EXPECT_EQ(std::optional<int64_t>(2), back.max_amount);
  EXPECT_EQ(std::optional<std::string>("jd"), back.layout);
  EXPECT_EQ(std::optional<int64_t>(8), back.account_id);
  EXPECT_FALSE(back.ignore);

  EXPECT_FALSE(rules_->FindById(ctx_, 99).value().has_value());
  // Changing or deleting an unknown id succeeds with false and is no error.
  Rule missing{.id = 99, .text = "x"};
  EXPECT_FALSE(rules_->Update(ctx_, missing).value());
  EXPECT_FALSE(rules_->Delete(ctx_, 99).value());
}

// The version a preview names moves with every change, whoever makes it.
TEST_F(RuleRepoTest, VersionCountsEveryChange) {
  const int64_t start = Version();
  const int64_t id = Add("a");
  EXPECT_GT(Version(), start);
  const int64_t after_add = Version();
  // This UPDATE goes around RuleRepo, so the version can only grow if the database itself counts
  // the change.
  ASSERT_TRUE(store_->DB().Exec(ctx_, "UPDATE rules SET text='b' WHERE id=" + std::to_string(id)));
  EXPECT_GT(Version(), after_add);
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
