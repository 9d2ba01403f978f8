#include "infrastructure/repository/import_repo_impl.hpp"

#include <gtest/gtest.h>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::Category;
using domain::entity::Transaction;
using domain::repository::ImportEntry;
using domain::repository::Sameness;
using testing::At;

Transaction Entry(std::string type, int64_t amount, std::string note, std::string_view at,
                  int64_t category = 0) {
  Transaction t;
  t.type = std::move(type);
  t.amount = amount;
  t.note = std::move(note);
  t.category_id = category;
  t.happened_at = At(at);
  t.created_at = At("2024-06-01T09:00:00+08:00");
  t.updated_at = t.created_at;
  return t;
}

Category NewCategory(std::string name, std::string type) {
  Category c;
  c.name = std::move(name);
  c.type = std::move(type);
  c.created_at = At("2024-06-01T09:00:00+08:00");
  c.updated_at = c.created_at;
  return c;
}

// Hands out `entries` by `per` at a time.
domain::repository::ImportBatches Batches(std::vector<ImportEntry>& entries, size_t per = 100) {
  auto pointers = std::make_shared<std::vector<ImportEntry*>>();
  for (ImportEntry& e : entries) pointers->push_back(&e);
  auto at = std::make_shared<size_t>(0);
  return [pointers, at, per]() -> std::span<ImportEntry* const> {
    const size_t n = std::min(per, pointers->size() - *at);
    const auto batch = std::span(*pointers).subspan(*at, n);
    *at += n;
    return batch;
  };
}

class ImportRepoTest : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    imports_ = std::make_unique<ImportRepo>(store_->DB());
    food_ = NewCategory("餐饮", "expense");
    ASSERT_FALSE(cats_->Create(ctx_, food_));
  }

  std::unique_ptr<ImportRepo> imports_;
  Category food_;
};

TEST_F(ImportRepoTest, InsertAllWritesCategoriesThenEntries) {
  std::vector<Category> categories = {NewCategory("零食", "expense"),
                                      NewCategory("红包", "income")};
  std::vector<ImportEntry> entries = {
      {Entry("expense", 1250, "面", "2024-05-01T12:00:00+08:00", food_.id), std::nullopt},
      {Entry("income", 5000, "", "2024-05-02T12:00:00+08:00"), 1},
      {Entry("expense", 300, "薯片", "2024-05-03T12:00:00+08:00"), 0},
  };
  ASSERT_FALSE(imports_->InsertAll(ctx_, categories, Batches(entries)));
  EXPECT_GT(categories[0].id, food_.id);
  EXPECT_EQ(categories[0].id + 1, categories[1].id);
  EXPECT_EQ(categories[1].id, entries[1].txn.category_id);
  EXPECT_EQ(categories[0].id, entries[2].txn.category_id);
  EXPECT_EQ(entries[0].txn.id + 2, entries[2].txn.id);

  const auto stored = txns_->FindById(ctx_, entries[2].txn.id).value();
  ASSERT_TRUE(stored);
  EXPECT_EQ("薯片", stored->note);
  EXPECT_EQ(categories[0].id, stored->category_id);
  EXPECT_EQ(3, Count("categories"));
  EXPECT_EQ(3, Count("transactions"));
}

TEST_F(ImportRepoTest, ManyEntriesGetTheIdsOfTheirOwnRows) {
  std::vector<Category> none;
  std::vector<ImportEntry> entries;
  for (int i = 0; i < 450; ++i) {
    entries.push_back({Entry("expense", i + 1, "第 " + std::to_string(i) + " 笔",
                             "2024-05-01T12:00:00+08:00", food_.id),
                       std::nullopt});
  }
  ASSERT_FALSE(imports_->InsertAll(ctx_, none, Batches(entries)));
  EXPECT_EQ(450, Count("transactions"));
  for (const ImportEntry& e : entries) {
    const auto stored = txns_->FindById(ctx_, e.txn.id).value();
    ASSERT_TRUE(stored);
    EXPECT_EQ(e.txn.note, stored->note);
    EXPECT_EQ(e.txn.amount, stored->amount);
  }
}

TEST_F(ImportRepoTest, AFailingRowLeavesEverythingAsItWas) {
  std::vector<Category> categories = {NewCategory("零食", "expense")};
  std::vector<ImportEntry> entries = {
      {Entry("expense", 1, "", "2024-05-01T12:00:00+08:00"), 0},
      {Entry("expense", 2, "", "2024-05-01T12:00:00+08:00", 999), std::nullopt},  // no category
  };
  const base::Error err = imports_->InsertAll(ctx_, categories, Batches(entries));
  ASSERT_TRUE(err);
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)", err.Text());
  EXPECT_EQ(1, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
  // No transaction is left open: the next write commits.
  Transaction later = Entry("expense", 3, "", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, later));
  EXPECT_EQ(1, Count("transactions"));
}

TEST_F(ImportRepoTest, FindStoredComparesTypeAmountNoteAndStoredTime) {
  Transaction stored = Entry("expense", 1250, "面", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, stored));
  Transaction no_note = Entry("expense", 99, "", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, no_note));
  ASSERT_TRUE(store_->DB().Exec(ctx_, "UPDATE transactions SET note=NULL WHERE amount=99"));

  const std::vector<Transaction> asked = {
      Entry("expense", 1250, "面", "2024-05-01T12:00:00+08:00"),
      Entry("income", 1250, "面", "2024-05-01T12:00:00+08:00"),
      Entry("expense", 1251, "面", "2024-05-01T12:00:00+08:00"),
      Entry("expense", 1250, "面 ", "2024-05-01T12:00:00+08:00"),
      Entry("expense", 1250, "面", "2024-05-01T04:00:00Z"),  // the same instant, written otherwise
      Entry("expense", 1250, "面", "2024-05-01T12:00:00.5+08:00"),  // stored without fraction
      Entry("expense", 99, "", "2024-05-01T12:00:00+08:00"),        // NULL reads as empty
  };
  std::vector<const Transaction*> pointers;
  for (const Transaction& t : asked) pointers.push_back(&t);
  EXPECT_EQ((std::vector<bool>{true, false, false, false, false, true, true}),
            imports_->FindStored(ctx_, pointers, Sameness::kStoredTime).value());
}

// Own exports write wall clocks without offsets: a row read back in the
// local zone repeats the stored entry whose wall clock in its own offset
// (and type, amount, category and note) it shows.
TEST_F(ImportRepoTest, FindStoredByWallClockIgnoresTheOffset) {
  for (const std::string_view at :
       {"2024-05-01T12:00:00+08:00", "2024-05-02T12:00:00Z", "2024-11-03T01:30:00-05:00"}) {
    Transaction t = Entry("expense", 1250, "面", at, food_.id);
    ASSERT_FALSE(txns_->Create(ctx_, t));
  }
  const std::vector<Transaction> asked = {
      Entry("expense", 1250, "面", "2024-05-01T12:00:00-04:00", food_.id),  // travelling
      Entry("expense", 1250, "面", "2024-05-02T12:00:00-04:00", food_.id),  // stored as Z
      Entry("expense", 1250, "面", "2024-11-03T01:30:00-04:00", food_.id),  // the first 01:30
      Entry("expense", 1250, "面", "2024-05-01T12:00:01-04:00", food_.id),
      Entry("expense", 1250, "面", "2024-05-01T12:00:00-04:00", food_.id + 1),
      Entry("expense", 1250, "面条", "2024-05-01T12:00:00-04:00", food_.id),
      Entry("income", 1250, "面", "2024-05-01T12:00:00-04:00", food_.id),
  };
  std::vector<const Transaction*> pointers;
  for (const Transaction& t : asked) pointers.push_back(&t);
  EXPECT_EQ((std::vector<bool>{true, true, true, false, false, false, false}),
            imports_->FindStored(ctx_, pointers, Sameness::kWallClock).value());
}

TEST_F(ImportRepoTest, ACancelledImportWritesNothing) {
  std::vector<Category> categories = {NewCategory("零食", "expense")};
  std::vector<ImportEntry> entries;
  for (int i = 0; i < 300; ++i) {
    entries.push_back({Entry("expense", i + 1, "", "2024-05-01T12:00:00+08:00"), 0});
  }
  const base::Context ctx = base::Context::WithCancel();
  auto batches = Batches(entries);
  int handed = 0;
  const base::Error err = imports_->InsertAll(ctx, categories, [&] {
    if (++handed == 2) ctx.Cancel();  // while the second batch is on its way
    return batches();
  });
  EXPECT_EQ("context canceled", err.Text());
  EXPECT_EQ(1, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
