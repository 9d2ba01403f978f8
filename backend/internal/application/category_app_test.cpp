/*
 * Runs CategoryApp against a database-backed store, so a rule is checked by the error returned and
 * often by the rows left behind. The fixture supplies the repositories, clock and context; SetUp
 * builds the app on them, and tests create rows through the app, then read them back past it with
 * Stored or Count. Ids are expected to start at 1 and rise in order of creation, which some tests
 * rely on. States that the app refuses to create are written with raw SQL.
 */
#include "application/category_app.hpp"

#include <gtest/gtest.h>

#include "application/errors.hpp"
#include "application/transaction_app.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::application {
namespace {

using base::Error;
using domain::entity::Category;
using domain::entity::Time;
using dto::CategoryInput;
using infrastructure::db::testing::Status;

// The defaults matter when this feeds Update: an empty name, type or icon keeps the stored value,
// but the sort order is taken as given, so leaving it out resets it to 0.
CategoryInput Input(std::string name, std::string type,
                    std::optional<int64_t> parent = std::nullopt, int64_t sort_order = 0,
                    std::string icon = "") {
  CategoryInput in;
  in.name = std::move(name);
  in.type = std::move(type);
  in.parent_id = parent;
  in.sort_order = sort_order;
  in.icon = std::move(icon);
  return in;
}

class CategoryAppTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  // The app keeps references to the fixture's repositories and clock, so the base part runs before
  // they are dereferenced here.
  void SetUp() override {
    RepositoryFixture::SetUp();
    app_ = std::make_unique<CategoryApp>(*cats_, *txns_, *writes_, clock_);
  }
  // A failed creation is recorded with EXPECT, since ASSERT cannot be used in a function that
  // returns a value; the test then goes on with a default Category.
  Category MustCreate(CategoryInput in) {
    auto c = app_->Create(ctx_, std::move(in));
    EXPECT_TRUE(c.has_value()) << c.error().Text();
    return c.value_or(Category{});
  }
  // Reads through the repository, not the app. The first value() unwraps the storage result and
  // the second the optional row, so the id must exist.
  Category Stored(int64_t id) { return cats_->FindById(ctx_, id).value().value(); }

  std::unique_ptr<CategoryApp> app_;
};

TEST_F(CategoryAppTest, CreateValidatesNameThenType) {
  struct Case {
    CategoryInput in;
    const Error& want;
  };
  // The first case breaks both rules and must report the name, which fixes the order of the
  // checks. "Income" and " expense" show that types match exactly, with no case folding or
  // trimming.
  const Case cases[] = {
      {Input("", "x"), ErrCategoryNameEmpty()},
      {Input("", "income"), ErrCategoryNameEmpty()},
      {Input("a", "Income"), ErrCategoryTypeInvalid()},
      {Input("a", " expense"), ErrCategoryTypeInvalid()},
      {Input("a", ""), ErrCategoryTypeInvalid()},
  };
  for (const Case& c : cases) {
    auto got = app_->Create(ctx_, c.in);
    ASSERT_FALSE(got.has_value()) << c.in.name << "/" << c.in.type;
    EXPECT_TRUE(got.error().Is(c.want));
    EXPECT_EQ(c.want.Text(), got.error().Text());
  }
  EXPECT_EQ(0, Count("categories"));
}

TEST_F(CategoryAppTest, CreateStampsOneClockReading) {
  // Only an empty name is refused; one made of spaces is kept as it is.
  const Category c = MustCreate(Input("  ", "expense"));
  EXPECT_EQ(1, c.id);
  EXPECT_EQ("  ", c.name);
  EXPECT_FALSE(c.parent_id.has_value());
  EXPECT_EQ(0, c.sort_order);
  EXPECT_EQ("", c.icon);
  EXPECT_EQ(c.created_at, c.updated_at);
  const Category stored = Stored(c.id);
  // The expected value is rebuilt with 0 in the middle field because that part of the clock
  // reading is not kept by storage.
  EXPECT_EQ((Time{c.created_at.unix_seconds, 0, c.created_at.offset_seconds}), stored.created_at);

  const Category child =
      MustCreate(Input("早餐", "income", c.id, -4, "🍳"));  // types need not match
  EXPECT_EQ(std::optional<int64_t>(c.id), Stored(child.id).parent_id);
  EXPECT_EQ("🍳", Stored(child.id).icon);
}

TEST_F(CategoryAppTest, SameNameTypeAndParentIsRefused) {
  const Category top = MustCreate(Input("餐饮", "expense"));
  const Category child = MustCreate(Input("早餐", "expense", top.id));
  MustCreate(Input("餐饮", "income"));    // another type
  MustCreate(Input("早餐", "expense"));   // another parent
  MustCreate(Input("餐饮 ", "expense"));  // another name
  // Five rows so far; the two refused creations below must add none.
  const int64_t stored = Count("categories");

  for (const CategoryInput& in : {Input("餐饮", "expense"), Input("早餐", "expense", top.id)}) {
    auto dup = app_->Create(ctx_, in);
    ASSERT_FALSE(dup.has_value()) << in.name;
    EXPECT_TRUE(dup.error().Is(ErrCategoryExists()));
    EXPECT_EQ("分类已存在", dup.error().Text());
  }
  // Renaming into another's name, or switching into its type, is refused too.
  auto renamed = app_->Update(ctx_, child.id, Input("早餐", "", std::nullopt, 0, ""));
  // The name is unchanged and an empty type means keep, so Update sees no rename and skips the
  // duplicate check.
  ASSERT_TRUE(renamed.has_value()) << renamed.error().Text();  // its own name
  const Category lunch = MustCreate(Input("午餐", "income", top.id));
  struct Change {
    CategoryInput in;
    bool refused;
  };
  // These run in order on one row. The first is refused and leaves 午餐 income, the second turns it
  // into 午餐 expense, and so the third clashes although it gives no type.
  const Change changes[] = {
      {Input("早餐", "expense"), true},  // 早餐 expense under 餐饮 exists
      {Input("", "expense"), false},     // 午餐 expense under 餐饮 is free
      {Input("早餐", ""), true},         // now an expense: the same clash by name
      {Input("晚餐", "income"), false},
  };
  for (const Change& c : changes) {
    auto got = app_->Update(ctx_, lunch.id, c.in);
    EXPECT_EQ(c.refused, !got.has_value()) << c.in.name << "/" << c.in.type;
    if (c.refused && !got.has_value()) {
      EXPECT_TRUE(got.error().Is(ErrCategoryExists()));
    }
  }
  // Only lunch was added since the count was taken; updates, refused or not, add no rows.
  EXPECT_EQ(stored + 1, Count("categories"));
}

TEST_F(CategoryAppTest, DuplicatesFromOlderFilesStayEditable) {
  const Category first = MustCreate(Input("餐饮", "expense"));
  // Create would refuse this second 餐饮 expense, so it is inserted directly. It names no parent_id,
  // which leaves it at the top level like the first.
  ASSERT_TRUE(store_->DB()
                  .Exec(ctx_,
                        "INSERT INTO categories(name,type,sort_order,created_at,updated_at) "
                        "VALUES('餐饮','expense',0,'2024-01-01T00:00:00+08:00',"
                        "'2024-01-01T00:00:00+08:00')")
                  .has_value());
  // Name and type repeat the stored ones, so the twin row is never looked for and the new order
  // and icon go through.
  auto sorted = app_->Update(ctx_, first.id, Input("餐饮", "expense", std::nullopt, 5, "🍜"));
  ASSERT_TRUE(sorted.has_value()) << sorted.error().Text();
  EXPECT_EQ(5, Stored(first.id).sort_order);
  EXPECT_EQ(2, Count("categories"));
}

TEST_F(CategoryAppTest, UpdateFieldRules) {
  const Category parent = MustCreate(Input("p", "income"));
  const Category c = MustCreate(Input("餐饮", "expense", std::nullopt, 9, "🍜"));

  // Even an empty input writes: the sort order falls from 9 to 0 and updated_at takes a new clock
  // reading.
  auto empty = app_->Update(ctx_, c.id, {});
  ASSERT_TRUE(empty.has_value()) << empty.error().Text();
  EXPECT_EQ("餐饮", empty->name);
  EXPECT_EQ("expense", empty->type);
  EXPECT_EQ("🍜", empty->icon);  // an icon cannot be cleared
  EXPECT_EQ(0, empty->sort_order);
  EXPECT_EQ(c.created_at.unix_seconds, empty->created_at.unix_seconds);
  EXPECT_NE(c.updated_at, empty->updated_at);

  // Unlike Create, Update passes over an unknown type and keeps the stored one instead of failing.
  auto bogus = app_->Update(ctx_, c.id, Input("", "bogus", parent.id, 3, ""));
  ASSERT_TRUE(bogus.has_value());
  EXPECT_EQ("expense", bogus->type);
  EXPECT_FALSE(bogus->parent_id.has_value());  // the parent never changes

  auto full = app_->Update(ctx_, c.id, Input("饮食", "income", std::nullopt, -2, "🥢"));
  ASSERT_TRUE(full.has_value());
  const Category stored = Stored(c.id);
  EXPECT_EQ("饮食", stored.name);
  EXPECT_EQ("income", stored.type);
  EXPECT_EQ(-2, stored.sort_order);
  EXPECT_EQ("🥢", stored.icon);
  EXPECT_FALSE(stored.parent_id.has_value());
}

TEST_F(CategoryAppTest, NotFoundAndInUseAreWrapped) {
  // A negative id gets no check of its own; it is looked up and reported like an unknown positive
  // one.
  for (int64_t id : {int64_t{42}, int64_t{-3}}) {
    const std::string text = "分类不存在: " + std::to_string(id);
    auto updated = app_->Update(ctx_, id, Input("x", "income"));
    ASSERT_FALSE(updated.has_value());
    EXPECT_EQ(text, updated.error().Text());
    EXPECT_TRUE(updated.error().Is(ErrCategoryNotFound()));
    EXPECT_FALSE(updated.error().Is(ErrTxnCategoryNotFound()));
    const Error deleted = app_->Delete(ctx_, id);
    EXPECT_EQ(text, Status(deleted));
    EXPECT_TRUE(deleted.Is(ErrCategoryNotFound()));
  }

  const Category c = MustCreate(Input("餐饮", "expense"));
  TransactionApp txns(*txns_, *cats_, *writes_, clock_);
  dto::TransactionInput entry;
  // An income entry is accepted under an expense category; Delete counts entries by category id,
  // whatever their type.
  entry.type = "income";
  entry.amount = 100;
  entry.category_id = c.id;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(txns.Create(ctx_, entry).has_value());
  // Three entries make CountByCategory return 3, which goes into the message. Wrapping changes the
  // text, yet Is still matches ErrCategoryInUse.
  const Error in_use = app_->Delete(ctx_, c.id);
  EXPECT_EQ("分类下存在流水引用，禁止删除 (引用流水 3 条)", Status(in_use));
  EXPECT_TRUE(in_use.Is(ErrCategoryInUse()));
  EXPECT_EQ(1, Count("categories"));
}

TEST_F(CategoryAppTest, AParentGoesOnlyAfterItsSubCategories) {
  const Category parent = MustCreate(Input("p", "expense"));
  const Category child = MustCreate(Input("c", "expense", parent.id));
  MustCreate(Input("d", "income", parent.id));
  // The two sub-categories differ in type and both count, since CountByParent is given only the
  // parent's id.
  const Error refused = app_->Delete(ctx_, parent.id);
  EXPECT_EQ("分类下存在子分类，禁止删除 (子分类 2 个)", Status(refused));
  EXPECT_TRUE(refused.Is(ErrCategoryHasChildren()));
  EXPECT_EQ("OK", Status(app_->Delete(ctx_, child.id)));
  // Id 3 is "d", the third category created, whose returned value was not kept.
  EXPECT_EQ("OK", Status(app_->Delete(ctx_, 3)));
  EXPECT_EQ("OK", Status(app_->Delete(ctx_, parent.id)));
  EXPECT_EQ(0, Count("categories"));
}

TEST_F(CategoryAppTest, AMissingParentIsRefused) {
  const Category top = MustCreate(Input("p", "expense"));
  // The parent has id 1, so 1 + 7 asks for 8, the number in the expected message.
  auto orphan = app_->Create(ctx_, Input("c", "expense", top.id + 7));
  ASSERT_FALSE(orphan.has_value());
  EXPECT_EQ("父分类不存在: 8", orphan.error().Text());
  EXPECT_TRUE(orphan.error().Is(ErrParentNotFound()));
  EXPECT_EQ(1, Count("categories"));
}

TEST_F(CategoryAppTest, StorageErrorsPassUnchanged) {
  MustCreate(Input("a", "expense"));
  // With the store closed, the first repository call in each method fails. Its error must come
  // back without a category error wrapped round it, so a storage fault is not mistaken for a
  // missing row.
  ASSERT_EQ("OK", Status(store_->Close()));
  EXPECT_EQ("sql: database is closed", app_->List(ctx_).error().Text());
  EXPECT_EQ("sql: database is closed", app_->Update(ctx_, 1, {}).error().Text());
  EXPECT_EQ("sql: database is closed", Status(app_->Delete(ctx_, 1)));
  // The input is valid and has no parent, so Create gets past its own checks and first meets
  // storage in the duplicate check.
  EXPECT_EQ("sql: database is closed", app_->Create(ctx_, Input("b", "income")).error().Text());
}

TEST_F(CategoryAppTest, MergeEndsOnALoopOfParentsAnotherToolLeft) {
  const Category a = MustCreate(Input("a", "expense"));
  const Category b = MustCreate(Input("b", "expense", a.id));
  const Category c = MustCreate(Input("c", "expense"));
  // a and b each other's parent: walking up from b never reaches the top.
  ASSERT_TRUE(
      store_->DB().Exec(ctx_, "UPDATE categories SET parent_id=? WHERE id=?", {b.id, a.id}));
  TransactionApp txns(*txns_, *cats_, *writes_, clock_);
  dto::TransactionInput entry;
  entry.type = "expense";
  entry.amount = 100;
  entry.category_id = c.id;
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(txns.Create(ctx_, entry).has_value());

  // Looking for c, the walk up from b visits a, b, a and stops after three steps, one per
  // category. Without that limit it would never end.
  auto moved = app_->Merge(ctx_, c.id, b.id);
  ASSERT_TRUE(moved.has_value()) << moved.error().Text();
  EXPECT_EQ(2, *moved);
  EXPECT_EQ(2, txns_->CountByCategory(ctx_, b.id).value());
  // a's parent is b, so a is one of b's sub-categories.
  auto refused = app_->Merge(ctx_, b.id, a.id);
  // Here the walk starts at a, whose parent is b, the category being merged away, so the first
  // step refuses it.
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Is(ErrMergeIntoOwnSub()));
  // The first merge deleted c; the refused one left a and b in place.
  EXPECT_EQ(2, Count("categories"));
}

}  // namespace
}  // namespace mavrel::application
