/*
 * Runs the import repository against the fixture's database and checks the outcome through the
 * other repositories and plain row counts. Small helpers build entries and categories with fixed
 * creation times and hand them to InsertAll in batches, as an import would. The first suite covers
 * writing, rollback, cancellation and the two ways of matching stored rows. The second derives
 * from it, adds the origin of each entry, and covers resemblance between sources and reading
 * origins back.
 */
#include "infrastructure/repository/import_repo_impl.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::Category;
using domain::entity::Transaction;
using domain::repository::ImportEntry;
using domain::repository::Sameness;
using testing::At;

// The default category 0 names no stored category. Entries for InsertAll may leave it so when the
// index beside them picks one of the new categories, whose id is then written in.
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

// The id is left unset because the insert assigns it; tests read it from the same object
// afterwards.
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
  // The pointers and the position are shared, so copies of the returned callable advance together
  // and a span it hands out stays valid between calls. The entries are only pointed to: `entries`
  // must outlive the callable and must not be resized meanwhile.
  auto pointers = std::make_shared<std::vector<ImportEntry*>>();
  for (ImportEntry& e : entries) pointers->push_back(&e);
  auto at = std::make_shared<size_t>(0);
  return [pointers, at, per]() -> std::span<ImportEntry* const> {
    // The last batch is cut to what remains, and after it each call gives an empty span, the only
    // sign of the end. With 450 entries by 100 the sizes are 100, 100, 100, 100, 50, then 0.
    const size_t n = std::min(per, pointers->size() - *at);
    const auto batch = std::span(*pointers).subspan(*at, n);
    *at += n;
    return batch;
  };
}

// Each test starts with one stored category, so the category counts expected below are one higher
// than what the test itself adds.
class ImportRepoTest : public testing::RepositoryFixture {
 protected:
  // The base set-up runs first, since the store, the context and the repositories used here come
  // from it.
  void SetUp() override {
    RepositoryFixture::SetUp();
    imports_ = std::make_unique<ImportRepo>(store_->DB());
    food_ = NewCategory("餐饮", "expense");
    ASSERT_FALSE(cats_->Create(ctx_, food_));
  }

  std::unique_ptr<ImportRepo> imports_;
  Category food_;
};

// The number beside an entry is an index into `categories`, not an id. The last two entries use 1
// and 0, against the order of the list, so ids assigned merely by position would be noticed.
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
  // Rows take consecutive ids in the order they are handed out, so the third entry is two above
  // the first.
  EXPECT_EQ(entries[0].txn.id + 2, entries[2].txn.id);

  const auto stored = txns_->FindById(ctx_, entries[2].txn.id).value();
  ASSERT_TRUE(stored);
  EXPECT_EQ("薯片", stored->note);
  EXPECT_EQ(categories[0].id, stored->category_id);
  // The two new categories and the one from SetUp.
  EXPECT_EQ(3, Count("categories"));
  EXPECT_EQ(3, Count("transactions"));
}

// With 450 entries the import spans several batches, the last one only half full. Amount and note
// differ in every row, so an id shifted by even one, within a batch or across a boundary, would
// lead to the wrong stored row.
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

// The category and the first entry are valid on their own; only the second entry breaks a foreign
// key. Finding neither of the valid rows afterwards shows that the import is undone as a whole,
// not just from the failing row on.
TEST_F(ImportRepoTest, AFailingRowLeavesEverythingAsItWas) {
  std::vector<Category> categories = {NewCategory("零食", "expense")};
  std::vector<ImportEntry> entries = {
      {Entry("expense", 1, "", "2024-05-01T12:00:00+08:00"), 0},
      {Entry("expense", 2, "", "2024-05-01T12:00:00+08:00", 999), std::nullopt},  // no category
  };
  const base::Error err = imports_->InsertAll(ctx_, categories, Batches(entries));
  ASSERT_TRUE(err);
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)", err.Text());
  // Only the category from SetUp remains.
  EXPECT_EQ(1, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
  // No transaction is left open: the next write commits.
  Transaction later = Entry("expense", 3, "", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, later));
  EXPECT_EQ(1, Count("transactions"));
}

// The category is not part of this comparison: the stored rows carry one, while the rows asked
// about have 0 and still match.
TEST_F(ImportRepoTest, FindStoredComparesTypeAmountNoteAndStoredTime) {
  Transaction stored = Entry("expense", 1250, "面", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, stored));
  Transaction no_note = Entry("expense", 99, "", "2024-05-01T12:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, no_note));
  // Set by direct SQL so that the column really holds NULL, which the last row asked about must
  // match with its empty note.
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
  // Answers come in the order of the questions. Type, amount, a trailing blank in the note and
  // another offset each prevent a match, while the half second is dropped when the time is put
  // into its stored form.
  EXPECT_EQ((std::vector<bool>{true, false, false, false, false, true, true}),
            imports_->FindStored(ctx_, pointers, Sameness::kStoredTime).value());
}

// Own exports write wall clocks without offsets: a row read back in the
// local zone repeats the stored entry whose wall clock in its own offset
// (and type, amount, category and note) it shows.
TEST_F(ImportRepoTest, FindStoredByWallClockIgnoresTheOffset) {
  // Three offsets, so that matching cannot depend on one zone. On 2024-11-03 clocks in US Eastern
  // time show 01:30 twice, first at -04:00 and then at -05:00; the stored entry is the second.
  for (const std::string_view at :
       {"2024-05-01T12:00:00+08:00", "2024-05-02T12:00:00Z", "2024-11-03T01:30:00-05:00"}) {
    Transaction t = Entry("expense", 1250, "面", at, food_.id);
    ASSERT_FALSE(txns_->Create(ctx_, t));
  }
  // All are asked at -04:00, as if read on a machine in that zone. The first three show a stored
  // wall clock under a different offset; the other four each change one thing: the second, the
  // category, the note, the type.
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

// The 300 entries make three batches, and the cancel comes while the second is being fetched. By
// then the category and the first hundred entries have been handed over, so the zero count shows
// that work already begun is taken back.
TEST_F(ImportRepoTest, ACancelledImportWritesNothing) {
  std::vector<Category> categories = {NewCategory("零食", "expense")};
  std::vector<ImportEntry> entries;
  for (int i = 0; i < 300; ++i) {
    entries.push_back({Entry("expense", i + 1, "", "2024-05-01T12:00:00+08:00"), 0});
  }
  // A context of its own, hiding nothing but its near namesake: cancelling it leaves the fixture's
  // `ctx_` usable for the checks that follow.
  const base::Context ctx = base::Context::WithCancel();
  auto batches = Batches(entries);
  int handed = 0;
  const base::Error err = imports_->InsertAll(ctx, categories, [&] {
    // The batch is still returned after the cancel, so it is the context and not an early end of
    // input that stops the import.
    if (++handed == 2) ctx.Cancel();  // while the second batch is on its way
    return batches();
  });
  EXPECT_EQ("context canceled", err.Text());
  EXPECT_EQ(1, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
}

}  // namespace
}  // namespace mavrel::infrastructure::repository

namespace mavrel::infrastructure::repository {
namespace {

// An imported entry with its origin, in batches the way InsertAll takes them.
ImportEntry Imported(Transaction t, std::string layout, std::string order,
                     std::string party = "店") {
  // Only the transaction is named, so the entry has no index of a new category and must carry a
  // real category id before it is inserted. The origin is filled by position; layout, party and
  // order vary between tests and the rest is fixed.
  ImportEntry e{.txn = std::move(t)};
  e.origin = {std::move(layout), std::move(party), "商品", "花呗", std::move(order), "餐饮"};
  return e;
}

// Inherits the set-up, so the stored category and the repository are ready here too.
class ImportedEntriesTest : public ImportRepoTest {
 protected:
  void Insert(std::vector<ImportEntry> entries) {
    std::vector<Category> none;
    // Gives every entry the stored category, so that tests can leave it out without breaking the
    // foreign key.
    for (auto& e : entries) e.txn.category_id = food_.id;
    ASSERT_FALSE(imports_->InsertAll(ctx_, none, Batches(entries)));
  }
  // "id note" of each stored entry the row resembles, "-" for none.
  std::vector<std::string> Resembles(std::vector<ImportEntry> rows, std::string_view layout) {
    std::vector<const ImportEntry*> pointers;
    for (const auto& e : rows) pointers.push_back(&e);
    auto found = imports_->FindResembling(ctx_, pointers, layout);
    EXPECT_TRUE(found.has_value());
    std::vector<std::string> out;
    for (const auto& r : *found) {
      // The suffix " =" marks a match by order number, which tells it apart from one found by
      // nearness alone.
      out.push_back(r ? fmt::format("{} {}{}", r->id, r->note, r->same_order ? " =" : "") : "-");
    }
    return out;
  }
};

// Another source's entry or one entered by hand, same type and amount,
// within ten minutes; the same order number first, else the nearest; the
// same layout never (its exact rule applies).
TEST_F(ImportedEntriesTest, FindResemblingLooksAtOtherSourcesWithinTenMinutes) {
  // The expectations name ids: these two become 1 and 2 in an empty table, and the entry made by
  // hand becomes 3.
  Insert({Imported(Entry("expense", 500, "微信 咖啡", "2024-05-01T12:00:00+08:00"), "wechat", "W1"),
          Imported(Entry("expense", 500, "京东 咖啡", "2024-05-01T12:08:00+08:00"), "jd", "J1")});
  Transaction by_hand = Entry("expense", 900, "手记", "2024-05-01T18:00:00+08:00", food_.id);
  ASSERT_FALSE(txns_->Create(ctx_, by_hand));
  // At 12:07 the entry of 12:08 is nearer than that of 12:00. At 12:01 the first is nearer, but
  // order J1 picks the second. 12:19 is eleven minutes after 12:08, too far. The income has no
  // stored counterpart. 17:50 is exactly ten minutes before 18:00, so the limit itself still
  // counts.
  const std::vector<std::string> found =
      Resembles({Imported(Entry("expense", 500, "x", "2024-05-01T12:07:00+08:00"), "alipay", ""),
                 Imported(Entry("expense", 500, "x", "2024-05-01T12:01:00+08:00"), "alipay", "J1"),
                 Imported(Entry("expense", 500, "x", "2024-05-01T12:19:00+08:00"), "alipay", ""),
                 Imported(Entry("income", 500, "x", "2024-05-01T12:00:00+08:00"), "alipay", ""),
                 Imported(Entry("expense", 900, "x", "2024-05-01T17:50:00+08:00"), "alipay", "")},
                "alipay");
  EXPECT_EQ((std::vector<std::string>{"2 京东 咖啡", "2 京东 咖啡 =", "-", "-", "3 手记"}), found);
  // At 12:01 the wechat entry is one minute away but shares the layout asked for, so the jd entry,
  // seven minutes away, is the answer.
  EXPECT_EQ(
      (std::vector<std::string>{"2 京东 咖啡"}),
      Resembles({Imported(Entry("expense", 500, "x", "2024-05-01T12:01:00+08:00"), "wechat", "")},
                "wechat"));
}

// What the file said stays beside each entry, is read back within a range,
// and goes with its entry.
TEST_F(ImportedEntriesTest, OriginsAreKeptReadInRangeAndGoWithTheirEntry) {
  Insert({Imported(Entry("expense", 100, "a", "2024-05-01T12:00:00+08:00"), "jd", "J1", "京东"),
          Imported(Entry("expense", 200, "b", "2024-05-03T12:00:00+08:00"), "jd", "J2", "京东")});
  std::vector<std::string> seen;
  // The range starts between the two entries and has no end, so only the second is visited.
  ASSERT_FALSE(imports_->ForEachImported(
      ctx_, At("2024-05-02T00:00:00+08:00"), std::nullopt,
      [&](domain::repository::ImportedEntry&& e) {
        seen.push_back(fmt::format("{} {} {} {} {}", e.txn.id, e.txn.note, e.origin.layout,
                                   e.origin.counterparty, e.origin.order));
      }));
  EXPECT_EQ((std::vector<std::string>{"2 b jd 京东 J2"}), seen);
  // Deletes the entry alone, by direct SQL, so its origin can only disappear through the
  // database's own rules.
  ASSERT_TRUE(store_->DB().Exec(ctx_, "DELETE FROM transactions WHERE id = 1"));
  EXPECT_EQ(1, Count("import_origins"));
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
