/*
 * Runs TransactionApp against the fixture's repositories and checks both the errors it returns and
 * the rows left behind. Each test starts with one expense category, whose id is category_. Input
 * builds the requests, and Stored reads rows straight from the repository, so the app's answer can
 * be compared with what was really written.
 */
#include "application/transaction_app.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "application/errors.hpp"
#include "domain/entity/money.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::application {
namespace {

using base::Error;
using domain::entity::Category;
using domain::entity::FormatJson;
using domain::entity::Time;
using domain::entity::Transaction;
using dto::TransactionInput;
using infrastructure::db::testing::Status;
using infrastructure::repository::testing::At;

// The defaults give the same request as one that leaves out note and time; the account is never
// set.
TransactionInput Input(std::string type, int64_t amount, int64_t category, std::string note = "",
                       Time happened = Time{}) {
  TransactionInput in;
  in.type = std::move(type);
  in.amount = amount;
  in.category_id = category;
  in.note = std::move(note);
  in.happened_at = happened;
  return in;
}

// The base SetUp runs first because the app is built on the members it prepares. The app keeps
// references to them, so they have to stay in place for the whole test.
class TransactionAppTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    app_ = std::make_unique<TransactionApp>(*txns_, *cats_, *writes_, clock_);
    Category expense{0, "餐饮", "expense", std::nullopt, 0, "", Time{}, Time{}};
    // The repository's Create writes the new id into expense, which is read on the next line.
    ASSERT_EQ("OK", Status(cats_->Create(ctx_, expense)));
    category_ = expense.id;
  }
  // For ids known to exist: value() on an empty optional throws and fails the test.
  Transaction Stored(int64_t id) { return txns_->FindById(ctx_, id).value().value(); }

  std::unique_ptr<TransactionApp> app_;
  int64_t category_ = 0;
};

// Many cases carry two faults, and the error wanted is that of the earlier check. A type with a
// trailing space and category 99 must give the type error, and an amount of 0 with category 99 the
// amount error.
TEST_F(TransactionAppTest, CreateChecksTypeThenAmountThenCategory) {
  struct Case {
    TransactionInput in;
    const Error& want;
  };
  const Case cases[] = {
      {Input("expense", 0, 1), ErrAmountInvalid()},
      {Input("expense", -100, 1), ErrAmountInvalid()},
      {Input("", 0, 1), ErrTxnTypeInvalid()},
      {Input("EXPENSE", 5, 1), ErrTxnTypeInvalid()},
      {Input("income ", 5, 99), ErrTxnTypeInvalid()},
      {Input("income", 0, 99), ErrAmountInvalid()},
      {Input("income", 5, 99), ErrTxnCategoryNotFound()},
      {Input("income", 5, 0), ErrTxnCategoryNotFound()},
      {Input("income", domain::entity::kMaxAmountFen + 1, 1), ErrAmountTooLarge()},
      {Input("income", INT64_MAX, 99), ErrAmountTooLarge()},
      {Input("x", INT64_MAX, 99), ErrTxnTypeInvalid()},
  };
  for (const Case& c : cases) {
    auto got = app_->Create(ctx_, c.in);
    ASSERT_FALSE(got.has_value()) << c.in.type << "/" << c.in.amount << "/" << c.in.category_id;
    EXPECT_TRUE(got.error().Is(c.want)) << got.error().Text();
    EXPECT_FALSE(got.error().Unwrap()) << "returned unwrapped";
    EXPECT_EQ(c.want.Text(), got.error().Text());
  }
  // An unknown category on an entry has its own error, distinct from the general category one.
  EXPECT_FALSE(app_->Create(ctx_, Input("income", 5, 99)).error().Is(ErrCategoryNotFound()));
  // The cases with an unknown category get as far as the insert, so this also shows that a refused
  // insert leaves no row.
  EXPECT_EQ(0, Count("transactions"));
}

// The returned entry still has the .75 fraction of the time sent in, while the stored one is cut
// to whole seconds and keeps its +08:00 offset.
TEST_F(TransactionAppTest, CreateKeepsTheClientsTimeAndStampsOneReading) {
  const Time happened = At("2024-05-01T20:05:09.75+08:00");
  // Create does not compare the entry's type with the category's; of the writes here, Batch alone
  // does.
  auto t = app_->Create(ctx_,
                        Input("income", 100, category_, "工资", happened));  // income under expense
  ASSERT_TRUE(t.has_value()) << t.error().Text();
  EXPECT_EQ(1, t->id);
  EXPECT_EQ(happened, t->happened_at);
  EXPECT_EQ(t->created_at, t->updated_at);
  const Transaction stored = Stored(t->id);
  EXPECT_EQ("2024-05-01T20:05:09+08:00", FormatJson(stored.happened_at));
  // The expected value is the returned created_at with its fraction set to 0, as storage keeps it.
  EXPECT_EQ((Time{t->created_at.unix_seconds, 0, t->created_at.offset_seconds}), stored.created_at);

  auto undated = app_->Create(ctx_, Input("expense", 1, category_));
  ASSERT_TRUE(undated.has_value());
  // An entry sent without a time stays undated; the clock is not used to fill it in.
  EXPECT_TRUE(Stored(undated->id).happened_at.IsZero());
}

TEST_F(TransactionAppTest, UpdateChecksExistenceFirstAndReplacesAllFive) {
  auto t = app_->Create(ctx_, Input("income", 100, category_, "工资", At("2024-05-01T10:00:00Z")));
  ASSERT_TRUE(t.has_value());

  // Type, amount and category are all wrong as well, yet the unknown id must win.
  auto missing = app_->Update(ctx_, 7, Input("bogus", -1, 99));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ("流水不存在: 7", missing.error().Text());
  EXPECT_TRUE(missing.error().Is(ErrTxnNotFound()));

  struct Case {
    TransactionInput in;
    const Error& want;
  };
  // The same order of checks as in Create, this time against an entry that exists, with category
  // 99 unknown in each case.
  const Case refused[] = {
      {Input("Income", 5, 99), ErrTxnTypeInvalid()},
      {Input("income", 0, 99), ErrAmountInvalid()},
      {Input("income", domain::entity::kMaxAmountFen + 1, 99), ErrAmountTooLarge()},
      {Input("income", 5, 99), ErrTxnCategoryNotFound()},
  };
  for (const Case& c : refused) {
    auto got = app_->Update(ctx_, t->id, c.in);
    ASSERT_FALSE(got.has_value());
    EXPECT_TRUE(got.error().Is(c.want)) << got.error().Text();
  }
  EXPECT_EQ(100, Stored(t->id).amount);  // nothing written when refused
  // The limit itself is allowed; the refused case above was one more than this.
  auto largest =
      app_->Update(ctx_, t->id, Input("income", domain::entity::kMaxAmountFen, category_));
  ASSERT_TRUE(largest.has_value()) << largest.error().Text();

  // Note and time are left at their defaults to show that an update replaces the entry and does
  // not merge into it.
  auto changed = app_->Update(ctx_, t->id, Input("expense", 250, category_));
  ASSERT_TRUE(changed.has_value()) << changed.error().Text();
  // The update starts from the stored row, whose fraction is already gone, so this compares with
  // storage and not with t.
  EXPECT_EQ(Stored(t->id).created_at, changed->created_at);  // as found in storage
  EXPECT_NE(t->updated_at, changed->updated_at);
  const Transaction stored = Stored(t->id);
  EXPECT_EQ("expense", stored.type);
  EXPECT_EQ(250, stored.amount);
  EXPECT_EQ("", stored.note);                // a missing note clears it
  EXPECT_TRUE(stored.happened_at.IsZero());  // a missing time is the zero time
}

// An unknown id is an error for Delete but a successful, empty answer for Get.
TEST_F(TransactionAppTest, DeleteAndGet) {
  EXPECT_EQ("流水不存在: 7", Status(app_->Delete(ctx_, 7)));
  EXPECT_TRUE(app_->Delete(ctx_, 7).Is(ErrTxnNotFound()));
  auto t = app_->Create(ctx_, Input("income", 100, category_));
  ASSERT_TRUE(t.has_value());
  auto got = app_->Get(ctx_, t->id);
  ASSERT_TRUE(got.has_value() && got->has_value());
  EXPECT_EQ(100, (*got)->amount);
  EXPECT_FALSE(app_->Get(ctx_, 7).value().has_value());

  EXPECT_EQ("OK", Status(app_->Delete(ctx_, t->id)));
  EXPECT_EQ(0, Count("transactions"));
}

// With the store closed, the first repository call of each method fails. The inputs are valid so
// that Create gets past Validate and reaches the storage, and the text must come back with nothing
// added.
TEST_F(TransactionAppTest, StorageErrorsPassUnchanged) {
  ASSERT_EQ("OK", Status(store_->Close()));
  EXPECT_EQ("sql: database is closed", app_->Create(ctx_, Input("income", 1, 1)).error().Text());
  EXPECT_EQ("sql: database is closed", app_->Update(ctx_, 1, Input("income", 1, 1)).error().Text());
  EXPECT_EQ("sql: database is closed", Status(app_->Delete(ctx_, 1)));
  EXPECT_EQ("sql: database is closed", app_->List(ctx_, {}).error().Text());
}

TEST_F(TransactionAppTest, BatchChangesEverySelectedEntryOrNone) {
  Category other{0, "交通", "expense", std::nullopt, 0, "", Time{}, Time{}};
  ASSERT_EQ("OK", Status(cats_->Create(ctx_, other)));
  Category pay{0, "工资", "income", std::nullopt, 0, "", Time{}, Time{}};
  ASSERT_EQ("OK", Status(cats_->Create(ctx_, pay)));
  const Time old = At("2024-01-01T00:00:00Z");
  std::vector<int64_t> ids;
  for (const char* type : {"expense", "expense", "income"}) {
    // Stored through the repository and not the app, so that updated_at can be an old, known time.
    Transaction t{0,  type, 100, std::string(type) == "income" ? pay.id : category_,
                  "", old,  old, old};
    ASSERT_EQ("OK", Status(txns_->Create(ctx_, t)));
    ids.push_back(t.id);
  }

  dto::TransactionBatch move;
  // The filter picks the entries under category_, which are the two expense ones; the income entry
  // is under pay and stays out.
  move.filter.emplace();
  move.filter->category_id = category_;
  move.action = "set_category";
  move.category_id = other.id;
  auto changed = app_->Batch(ctx_, move);
  ASSERT_TRUE(changed.has_value()) << changed.error().Text();
  EXPECT_EQ(2, *changed);
  for (const int64_t id : {ids[0], ids[1]}) {
    const Transaction t = Stored(id);
    EXPECT_EQ(other.id, t.category_id);
    // Moving an entry also stamps it with the current time in place of old.
    EXPECT_NE(FormatJson(old), FormatJson(t.updated_at));
  }

  // One income entry among the listed ones: none of them moves.
  dto::TransactionBatch back;
  back.ids = ids;
  back.action = "set_category";
  back.category_id = category_;
  auto refused = app_->Batch(ctx_, back);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Is(ErrBatchTypeMismatch()));
  EXPECT_EQ("有 1 条流水的类型与目标分类不符，未做任何修改", refused.error().Text());
  // Both expense entries are still where the first batch put them.
  EXPECT_EQ(2, txns_->CountByCategory(ctx_, other.id).value());

  // The request still carries a category from before, which delete ignores.
  back.action = "delete";
  // No entry has this id. Four ids are listed and three entries deleted, so the answer is 3 and
  // the extra id is no error.
  back.ids->push_back(ids.back() + 100);
  changed = app_->Batch(ctx_, back);
  ASSERT_TRUE(changed.has_value()) << changed.error().Text();
  EXPECT_EQ(3, *changed);
  EXPECT_EQ(0, Count("transactions"));
  // Deleting the last entries must clear their rows in txn_totals too.
  EXPECT_EQ(0, Count("txn_totals"));
}

}  // namespace
}  // namespace mavrel::application
