#include "application/import_app.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "application/errors.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::EntryType;
using domain::entity::Time;
using domain::entity::Transaction;
using domain::repository::ImportEntry;

// UTC+08:00 all year, and a clock that reads 2024-06-01 09:00 there.
class ImportClock final : public domain::Clock {
 public:
  static constexpr int32_t kOffset = 8 * 3600;
  Time Now() const override {
    // SecondsFromCivil reads the wall time as if it were UTC, so the offset has to come off to get
    // the real instant: 09:00 here is 01:00 UTC.
    return Time{base::SecondsFromCivil({2024, 6, 1, 9, 0, 0}) - kOffset, 0, kOffset};
  }
  int32_t LocalOffsetAt(int64_t) const override { return kOffset; }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    // Inverse of the offset: with no clock changes every wall time has exactly one instant, so
    // this never returns nullopt.
    return base::SecondsFromCivil(wall) - kOffset;
  }
};

// Only List feeds the import; the other methods give fixed answers to satisfy the interface. A
// test that needs another category adds it to `list` before calling the app.
class FakeCategories final : public domain::repository::CategoryRepository {
 public:
  std::vector<Category> list;
  base::Result<int64_t> CountByParent(const base::Context&, std::optional<int64_t>) const override {
    return 0;
  }
  base::Error Create(const base::Context&, Category&) const override { return {}; }
  base::Error Delete(const base::Context&, int64_t) const override { return {}; }
  base::Result<std::optional<Category>> FindById(const base::Context&, int64_t) const override {
    return std::nullopt;
  }
  base::Result<std::optional<int64_t>> FindTopLevel(const base::Context&, const std::string&,
                                                    const std::string&) const override {
    return std::nullopt;
  }
  base::Result<std::vector<Category>> List(const base::Context&) const override { return list; }
  base::Error Merge(const base::Context&, int64_t, int64_t, const Time&) const override {
    return {};
  }
  base::Result<bool> NameTaken(const base::Context&, const std::string&, const std::string&,
                               std::optional<int64_t>, int64_t) const override {
    return false;
  }
  base::Error Update(const base::Context&, const Category&) const override { return {}; }
};

// Stored entries by "type amount note happened-at"; InsertAll keeps what it
// was given and numbers new categories from 100.
class FakeImports final : public domain::repository::ImportRepository {
 public:
  std::vector<std::string> stored;
  // Mutable because InsertAll is const in the repository interface, yet has to record what it was
  // given.
  mutable std::vector<Category> categories;
  mutable std::vector<ImportEntry> entries;

  // Leaves out category and account, so two entries that differ only there count as the same. An
  // empty note leaves two spaces in a row, as in "expense 300  2024-05-03T12:30:15+08:00".
  static std::string Key(const Transaction& t) {
    return fmt::format("{} {} {} {}", t.type, t.amount, t.note,
                       domain::entity::FormatStored(t.happened_at));
  }
  // By wall clock, the keys are compared without the offset (and, unlike
  // storage, without the category).
  base::Result<std::vector<bool>> FindStored(const base::Context&,
                                             std::span<const Transaction* const> txns,
                                             domain::repository::Sameness sameness) const override {
    // Six is the length of a written offset such as "+08:00", which ends the key; cutting it from
    // both sides leaves only the wall time to compare.
    const size_t cut = sameness == domain::repository::Sameness::kWallClock ? 6 : 0;
    std::vector<bool> found;
    for (const Transaction* t : txns) {
      const std::string key = Key(*t);
      found.push_back(std::any_of(stored.begin(), stored.end(), [&](const std::string& s) {
        return s.substr(0, s.size() - cut) == key.substr(0, key.size() - cut);
      }));
    }
    return found;
  }
  // Stored entries of other sources: one resembles an entry of the same
  // amount within ten minutes, the same order number first.
  std::vector<domain::repository::Resembling> others;
  // Runs parallel to `others`: element i is the order number of others[i]. The two must have the
  // same length, since the loop below indexes this one without a check.
  std::vector<std::string> other_orders;
  base::Result<std::vector<std::optional<domain::repository::Resembling>>> FindResembling(
      const base::Context&, std::span<const ImportEntry* const> batch,
      std::string_view) const override {
    std::vector<std::optional<domain::repository::Resembling>> found;
    for (const ImportEntry* e : batch) {
      // Starts each answer as nullopt before looking for a match, so the result keeps one element
      // per entry of the batch, in the batch's order.
      found.emplace_back();
      for (size_t i = 0; i < others.size(); ++i) {
        auto r = others[i];
        // The amount must match exactly, and the time may differ by up to 600 seconds either way,
        // both ends included.
        if (r.amount != e->txn.amount ||
            std::llabs(r.happened_at.unix_seconds - e->txn.happened_at.unix_seconds) > 600) {
          continue;
        }
        // Worked out afresh for each entry, so whatever a test sets for same_order in `others` has
        // no effect.
        r.same_order = other_orders[i] == e->origin.order;
        // The first match stays unless a later one has the same order number, which then replaces
        // it.
        if (!found.back() || r.same_order) found.back() = r;
      }
    }
    return found;
  }
  base::Error ForEachImported(
      const base::Context&, const std::optional<Time>&, const std::optional<Time>&,
      const std::function<void(domain::repository::ImportedEntry&&)>&) const override {
    return {};
  }
  base::Error SetCategory(const base::Context&, std::span<const int64_t>, int64_t,
                          const Time&) const override {
    return {};
  }
  // Keys of the rows an earlier import wrote transfers from.
  std::set<std::string> transfer_keys;
  base::Result<std::vector<bool>> FindImportedTransfers(
      const base::Context&, std::string_view, std::span<const std::string> keys) const override {
    std::vector<bool> found;
    // Gives one flag per key in the order asked, since the caller can only pair flags with
    // transfers by position.
    for (const std::string& key : keys) found.push_back(transfer_keys.contains(key));
    return found;
  }
  base::Error NoteImportedTransfer(const base::Context&, int64_t, std::string_view,
                                   std::string_view) const override {
    return {};
  }
  // Pulls batches from the callback until an empty one arrives. Categories get their ids before
  // the first batch, because entries refer to new categories by index and need the real id when
  // they are copied.
  base::Error InsertAll(const base::Context&, std::vector<Category>& cats,
                        const domain::repository::ImportBatches& batches) const override {
    for (size_t i = 0; i < cats.size(); ++i) cats[i].id = 100 + static_cast<int64_t>(i);
    categories = cats;
    // Forgets the previous import, so a test that imports several times sees only the entries of
    // the last one.
    entries.clear();
    for (auto batch = batches(); !batch.empty(); batch = batches()) {
      for (ImportEntry* e : batch) {
        // new_category is an index into `cats`, not an id: index 1 becomes category id 101.
        // Entries without it keep the id the planner gave them.
        if (e->new_category) e->txn.category_id = cats[*e->new_category].id;
        entries.push_back(*e);
      }
    }
    return {};
  }
};

class FakeRules final : public domain::repository::RuleRepository {
 public:
  // The rules together with their version number; a test raises or lowers the version to imitate
  // an edit between preview and import.
  domain::repository::RuleBook book;
  base::Result<domain::repository::RuleBook> List(const base::Context&) const override {
    return book;
  }
  base::Result<std::optional<domain::entity::Rule>> FindById(const base::Context&,
                                                             int64_t) const override {
    return std::nullopt;
  }
  base::Error Create(const base::Context&, domain::entity::Rule&) const override { return {}; }
  base::Result<bool> Update(const base::Context&, domain::entity::Rule&) const override {
    return false;
  }
  base::Result<bool> Delete(const base::Context&, int64_t) const override { return false; }
};

Category Cat(int64_t id, std::string name, std::string type) {
  Category c;
  c.id = id;
  c.name = std::move(name);
  c.type = std::move(type);
  return c;
}

// Holds the app and its fakes. None of the seeded categories is called 零食, 其他 or 未分类, so rows
// under those names show what happens when storage lacks the category.
class ImportAppTest : public ::testing::Test {
 protected:
  ImportAppTest() : app_(cats_, imports_, rules_, clock_) {
    cats_.list = {Cat(1, "餐饮", "expense"), Cat(2, "工资", "income"), Cat(3, "交通", "expense")};
  }

  // Entries as InsertAll received them: "category_id type amount note happened-at".
  std::vector<std::string> Written() const {
    std::vector<std::string> out;
    for (const ImportEntry& e : imports_.entries)
      out.push_back(fmt::format("{} {}", e.txn.category_id, FakeImports::Key(e.txn)));
    return out;
  }

  base::Context ctx_;
  ImportClock clock_;
  FakeCategories cats_;
  FakeImports imports_;
  FakeRules rules_;
  // Declared last so that it is built after the fakes it refers to and destroyed before them.
  ImportApp app_;
};

constexpr std::string_view kExport =
    "\xEF\xBB\xBFID,类型,金额(元),分类,备注,发生时间,创建时间\n"
    "9,支出,18.00,餐饮,面,2024-05-03 12:30:15,2024-05-03 12:31:00\n"
    "8,支出,18.00,餐饮,面,2024-05-03 12:30:15,2024-05-03 12:31:00\n"
    "7,支出,3.00,零食,,2024-05-03 12:30:15,2024-05-03 12:31:00\n"
    "6,收入,1.00,零食,退款,2024-05-02 08:00:00,2024-05-03 12:31:00\n";

TEST_F(ImportAppTest, PreviewResolvesCategoriesTimesAndDuplicates) {
  imports_.stored = {"income 100 退款 2024-05-02T08:00:00+08:00"};
  const auto plan = app_.Preview(ctx_, kExport, {});
  ASSERT_TRUE(plan) << plan.error().Text();
  EXPECT_EQ(import::Layout::kMavrel, plan->layout);
  ASSERT_EQ(4u, plan->entries.size());
  const PlannedEntry& first = plan->entries[0];
  EXPECT_EQ(2, first.line);
  EXPECT_EQ(1, first.txn.category_id);
  EXPECT_EQ("2024-05-03T12:30:15+08:00", domain::entity::FormatStored(first.txn.happened_at));
  // 零食 exists for neither type: one new category per type, in file order.
  ASSERT_EQ(2u, plan->new_categories.size());
  EXPECT_EQ("零食", plan->new_categories[0].name);
  EXPECT_EQ("expense", plan->new_categories[0].type);
  EXPECT_EQ("income", plan->new_categories[1].type);
  // Points at the second new category, the income one, by its place in plan->new_categories; no id
  // exists until the import writes it.
  EXPECT_EQ(std::optional<size_t>(1), plan->entries[3].new_category);
  // Row 3 repeats row 2, row 5 is stored already.
  std::vector<bool> duplicate;
  for (const PlannedEntry& e : plan->entries) duplicate.push_back(e.duplicate);
  EXPECT_EQ((std::vector<bool>{false, true, false, true}), duplicate);
  // Counts both kinds together: the repeat within the file and the entry already stored.
  EXPECT_EQ(2, plan->duplicates);
  EXPECT_TRUE(imports_.entries.empty());
}

TEST_F(ImportAppTest, ImportWritesOldestFirstAndOnlyCategoriesInUse) {
  ImportChoices choices;
  // A mapping for one type wins over one for both.
  choices.map = {{"零食", 3, std::nullopt}, {"零食", 2, EntryType::kIncome}};
  auto outcome = app_.Import(ctx_, kExport, choices);
  ASSERT_TRUE(outcome) << outcome.error().Text();
  EXPECT_EQ(3, outcome->entries_created);
  EXPECT_EQ(0, outcome->categories_created);
  EXPECT_EQ(1, outcome->rows_skipped);
  // The file lists the newest first; storage gets the oldest first, so that
  // entries of the same time list in the file's order again.
  EXPECT_EQ((std::vector<std::string>{"2 income 100 退款 2024-05-02T08:00:00+08:00",
                                      "3 expense 300  2024-05-03T12:30:15+08:00",
                                      "1 expense 1800 面 2024-05-03T12:30:15+08:00"}),
            Written());
  // created_at is the time of the import taken from the clock, not the 创建时间 column of the file.
  EXPECT_EQ("2024-06-01T09:00:00+08:00",
            domain::entity::FormatStored(imports_.entries[0].txn.created_at));

  // The fake does not add imported entries to `stored`, so importing the same text again finds no
  // stored duplicates.
  choices = {};
  choices.skip_duplicates = false;
  outcome = app_.Import(ctx_, kExport, choices);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(4, outcome->entries_created);
  EXPECT_EQ(2, outcome->categories_created);
  EXPECT_EQ(0, outcome->rows_skipped);
  ASSERT_EQ(2u, imports_.categories.size());
  EXPECT_EQ("零食", imports_.categories[0].name);
  EXPECT_EQ("expense", imports_.categories[0].type);
  // New categories are numbered in file order although entries are written oldest first: the
  // expense one appears first in the file and gets 100, while its entry is written second.
  EXPECT_EQ("100 expense 300  2024-05-03T12:30:15+08:00", Written()[1]);
  EXPECT_EQ("101 income 100 退款 2024-05-02T08:00:00+08:00", Written()[0]);

  choices = {};
  choices.create_categories = false;
  outcome = app_.Import(ctx_, kExport, choices);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(1, outcome->entries_created);
  EXPECT_EQ(3, outcome->rows_skipped);  // two without a category, one duplicate
}

TEST_F(ImportAppTest, Failures) {
  ImportChoices choices;
  choices.map = {{"零食", 42, std::nullopt}};
  auto outcome = app_.Import(ctx_, kExport, choices);
  ASSERT_FALSE(outcome);
  // The error still matches its kind after the id has been added to its text, so callers can test
  // the kind and show the text.
  EXPECT_TRUE(outcome.error().Is(ErrTxnCategoryNotFound()));
  EXPECT_EQ("分类不存在: 42", outcome.error().Text());

  outcome = app_.Import(ctx_, "日期,金额\n2024-05-01,1\n", {});
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().Is(ErrImportLayoutUnknown()));

  const std::string bad = std::string(kExport) + "5,支出,1.00,餐饮,,2024-05-0x,\n";
  outcome = app_.Import(ctx_, bad, {});
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().Is(ErrImportRowUnreadable()));
  EXPECT_EQ("第 6 行: 时间无法识别: 2024-05-0x", outcome.error().Text());
  // The four readable rows before the bad one are not written either: an import stores the whole
  // file or nothing.
  EXPECT_TRUE(imports_.entries.empty());
}

// Neither a mapping for both types nor one for a type books a row under a
// category of the other type; preview and import refuse alike.
TEST_F(ImportAppTest, MappingsNeverCrossTypes) {
  // An empty refusal means the mapping is accepted. The file has 零食 on an expense row and an
  // income row, so a mapping for both types to 3, an expense category, fails on the income row. In
  // the fourth case the income row falls back to 2 while the expense row has its own mapping to 3;
  // in the fifth the expense row has no mapping and needs a new category.
  const struct {
    std::vector<CategoryMapping> map;
    std::string refusal;
  } cases[] = {
      {{{"零食", 3, std::nullopt}}, "「零食」的收入行不能记入支出分类「交通」"},
      {{{"零食", 3, EntryType::kIncome}}, "「零食」的收入行不能记入支出分类「交通」"},
      {{{"零食", 2, EntryType::kExpense}}, "「零食」的支出行不能记入收入分类「工资」"},
      {{{"零食", 2, std::nullopt}, {"零食", 3, EntryType::kExpense}}, ""},
      {{{"零食", 2, EntryType::kIncome}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    ImportChoices choices;
    choices.map = c.map;
    const auto plan = app_.Preview(ctx_, kExport, choices);
    const auto outcome = app_.Import(ctx_, kExport, choices);
    if (c.refusal.empty()) {
      ASSERT_TRUE(plan) << plan.error().Text();
      // Entry 3 is the income row, which both accepted cases book under 2.
      EXPECT_EQ(2, plan->entries[3].txn.category_id);
      ASSERT_TRUE(outcome) << outcome.error().Text();
      continue;
    }
    ASSERT_FALSE(plan);
    EXPECT_TRUE(plan.error().Is(ErrImportTypeMismatch()));
    EXPECT_EQ(c.refusal, plan.error().Text());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(c.refusal, outcome.error().Text());
  }
}

// WeChat's 交易类型 tells the kind of payment: unmapped rows go to 未分类 of
// their type, even where a category of the same name exists, while a
// mapping by 交易类型 still applies.
TEST_F(ImportAppTest, WeChatRowsWithoutAMappingAreUncategorised) {
  // Gives storage an uncategorised category for expenses only, so that the income row is the one
  // that needs a new category.
  cats_.list.push_back(Cat(4, "未分类", "expense"));
  constexpr std::string_view kBill =
      "交易时间,交易类型,交易对方,商品,收/支,金额(元)\n"
      "2024-05-04 19:20:00,商户消费,咖啡店,拿铁,支出,¥26.00\n"
      "2024-05-04 12:00:00,微信红包,李四,/,收入,¥50.00\n"
      "2024-05-03 12:00:00,转账,王五,/,支出,¥10.00\n"
      "2024-05-02 08:30:00,餐饮,早餐铺,包子,支出,¥12.50\n";
  ImportChoices choices;
  choices.map = {{"商户消费", 1, std::nullopt}};
  const auto plan = app_.Preview(ctx_, kBill, choices);
  ASSERT_TRUE(plan) << plan.error().Text();
  EXPECT_EQ(import::Layout::kWeChat, plan->layout);
  std::vector<std::string> booked;
  for (const PlannedEntry& e : plan->entries)
    booked.push_back(fmt::format("{} {}", e.category, e.txn.category_id));
  // A mapped row shows the name of the category it is booked under, not the text of the file. The
  // id 0 marks a row whose category is yet to be created. The last row says 餐饮, which is also a
  // stored category, and still goes to 未分类.
  EXPECT_EQ((std::vector<std::string>{"餐饮 1", "未分类 0", "未分类 4", "未分类 4"}), booked);
  ASSERT_EQ(1u, plan->new_categories.size());
  EXPECT_EQ("未分类", plan->new_categories[0].name);
  EXPECT_EQ("income", plan->new_categories[0].type);

  const auto outcome = app_.Import(ctx_, kBill, choices);
  ASSERT_TRUE(outcome) << outcome.error().Text();
  EXPECT_EQ(4, outcome->entries_created);
  EXPECT_EQ(1, outcome->categories_created);
  // Written oldest first, so index 2 is the second row of the bill. Its item cell is only "/", and
  // the note is the counterparty alone.
  EXPECT_EQ("100 income 5000 李四 2024-05-04T12:00:00+08:00", Written()[2]);
}

// A large file: the preview lists the first entries only, counts them all,
// and never echoes a cell longer than it shows.
TEST_F(ImportAppTest, PreviewOfALargeFileIsSmall) {
  ImportChoices choices;
  choices.columns = import::ParseColumnRoles("time,amount,note").value();
  const std::string long_cell(300, 'x');
  std::string text = "时间,金额," + long_cell + "\n";
  // Notes repeat every 300 rows and amounts every 3. As 300 is a multiple of 3, row i equals row i
  // - 300 in both, so i from 300 to 449 gives 150 repeats.
  for (int i = 0; i < 450; ++i)
    text += fmt::format("2024-05-01 12:00:00,{},第{}笔\n", 1 + i % 3, i % 300);
  const auto plan = app_.Preview(ctx_, text, choices);
  ASSERT_TRUE(plan) << plan.error().Text();
  ASSERT_EQ(ImportPlan::kShownEntries, plan->entries.size());
  EXPECT_EQ(201, plan->entries.back().line);  // the 200th row, after the header
  EXPECT_EQ(450, plan->entry_count);
  EXPECT_EQ(150, plan->duplicates);  // rows 301 on repeat rows 1 to 150
  // Counted over the whole file, not just the listed entries: 450 rows less 150 repeats. With
  // duplicates allowed, below, it is all 450.
  EXPECT_EQ(300, plan->importable);
  choices.skip_duplicates = false;
  EXPECT_EQ(450, app_.Preview(ctx_, text, choices)->importable);
  EXPECT_EQ(std::string(200, 'x'), plan->header[2]);
}

TEST_F(ImportAppTest, TooManyColumns) {
  std::string wide = "a";
  // One cell plus 200 more makes 201, the smallest count over the limit.
  for (int i = 0; i < 200; ++i) wide += ",a";
  auto plan = app_.Preview(ctx_, wide + "\n1,2\n", {});
  ASSERT_FALSE(plan);
  EXPECT_TRUE(plan.error().Is(ErrImportTooManyColumns()));
  EXPECT_EQ("列数过多（最多 200 列）", plan.error().Text());

  ImportChoices choices;
  choices.columns = import::ParseColumnRoles("time,amount").value();
  plan = app_.Preview(ctx_, "时间,金额\n2024-05-01,1\n2024-05-01,2," + wide + "\n", choices);
  ASSERT_TRUE(plan);
  EXPECT_EQ(1, plan->entry_count);
  ASSERT_EQ(1u, plan->errors.size());
  EXPECT_EQ(3, plan->errors.First().line);
  EXPECT_EQ("列数过多（最多 200 列）", plan->errors.First().reason);
}

// A zone whose clocks jump from 02:00 to 03:00 on 2024-03-10 (UTC-5 to UTC-4).
class JumpingClock final : public domain::Clock {
 public:
  static constexpr int64_t kJump = 1710054000;  // 2024-03-10T07:00:00Z
  Time Now() const override { return Time{kJump, 0, -4 * 3600}; }
  int32_t LocalOffsetAt(int64_t unix) const override {
    return unix < kJump ? -5 * 3600 : -4 * 3600;
  }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    const int64_t local = base::SecondsFromCivil(wall);
    // Tries UTC-5 first and keeps it if the instant falls before the jump, else uses UTC-4.
    // 01:59:59 gives 06:59:59Z and stays; 03:00 would give 08:00Z, past the jump, and so becomes
    // 07:00Z.
    return local + 5 * 3600 < kJump ? local + 5 * 3600 : local + 4 * 3600;
  }
};

constexpr std::string_view kRuleBill =
    "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号\n"
    "2024-05-03 12:00:00,其他,  MEITUAN 外卖 ,午饭,支出,20.00,花呗,交易成功,A1\n"
    "2024-05-03 13:00:00,其他,公司,工资,收入,5000.00,,交易成功,A2\n"
    "2024-05-03 14:00:00,其他,meituan,退款,收入,5.00,,交易成功,A3\n"
    "2024-05-03 15:00:00,其他,广告商,推广,支出,1.00,,交易成功,A4\n"
    "2024-05-03 16:00:00,其他,便利店,水,支出,300.00,,交易成功,A5\n";

// Uses the id as the position too, so rules with lower ids are tried first. Category, account,
// ignore flag and amount bound stay at their defaults for the test to set.
domain::entity::Rule MakeRule(int64_t id, domain::entity::RuleField field,
                              domain::entity::RuleOp op, std::string text) {
  return domain::entity::Rule{.id = id, .position = id, .field = field, .op = op, .text = text};
}

// The first rule by position wins; texts are trimmed and compared without
// ASCII case; a rule booking under a spending category never takes income;
// an ignore rule leaves its row out; an amount bound keeps a rule off.
TEST_F(ImportAppTest, RulesBookRowsAndTheImportKeepsToThePreviewsVersion) {
  using domain::entity::RuleField;
  using domain::entity::RuleOp;
  auto meituan = MakeRule(7, RuleField::kCounterparty, RuleOp::kStartsWith, " meituan ");
  meituan.category_id = 1;
  auto ads = MakeRule(8, RuleField::kItem, RuleOp::kEquals, "推广");
  ads.ignore = true;
  auto shop = MakeRule(9, RuleField::kCounterparty, RuleOp::kContains, "便利");
  shop.max_amount = 10000;
  shop.category_id = 3;
  auto late = MakeRule(10, RuleField::kNote, RuleOp::kContains, "MEITUAN");
  late.category_id = 3;
  rules_.book = {{meituan, ads, shop, late}, 5};

  const auto plan = app_.Preview(ctx_, kRuleBill, {});
  ASSERT_TRUE(plan.has_value()) << plan.error().Text();
  std::vector<std::string> got;
  for (const PlannedEntry& e : plan->entries) {
    got.push_back(
        fmt::format("{} {} {}", e.line, e.category, e.rule_id ? std::to_string(*e.rule_id) : "-"));
  }
  EXPECT_EQ((std::vector<std::string>{"2 餐饮 7", "3 其他 -", "4 其他 -", "6 其他 -"}), got);
  ASSERT_EQ(1u, plan->skipped.size());
  EXPECT_EQ("规则 8：忽略", plan->skipped.First().reason);
  EXPECT_EQ(5, plan->rules_version);

  ImportChoices stale;
  stale.rules_version = 4;
  const auto refused = app_.Import(ctx_, kRuleBill, stale);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().Is(ErrImportRulesChanged()));
  EXPECT_TRUE(imports_.entries.empty());

  ImportChoices current;
  current.rules_version = 5;
  ASSERT_TRUE(app_.Import(ctx_, kRuleBill, current).has_value());
  ASSERT_EQ(4u, imports_.entries.size());
  // The origin keeps the bill's own category 其他 although a rule booked the row under 餐饮, and its
  // counterparty is stored without the outer spaces.
  const auto& origin = imports_.entries.front().origin;
  EXPECT_EQ("alipay|MEITUAN 外卖|午饭|花呗|A1|其他",
            fmt::format("{}|{}|{}|{}|{}|{}", origin.layout, origin.counterparty, origin.item,
                        origin.payment, origin.order, origin.bill_category));
}

// A row like a stored entry of another source: skipped by default only for
// the same order number, and each row as the person chose.
TEST_F(ImportAppTest, PossibleDuplicatesFromOtherSources) {
  const Time noon = Time{base::SecondsFromCivil({2024, 5, 3, 12, 5, 0}) - ImportClock::kOffset, 0,
                         ImportClock::kOffset};
  Time one = noon;
  one.unix_seconds += 3600;  // 13:05, beside the salary row
  imports_.others = {{.id = 41, .happened_at = noon, .amount = 2000, .note = "外卖"},
                     {.id = 42, .happened_at = one, .amount = 500000, .note = "工资"}};
  imports_.other_orders = {"A1", ""};
  const auto plan = app_.Preview(ctx_, kRuleBill, {});
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(2, plan->possible_duplicates);
  ASSERT_TRUE(plan->entries[0].possible_duplicate);
  EXPECT_EQ(41, plan->entries[0].possible_duplicate->id);
  EXPECT_TRUE(plan->entries[0].possible_duplicate->same_order);
  EXPECT_FALSE(plan->entries[1].possible_duplicate->same_order);
  EXPECT_EQ(4, plan->importable);

  const struct {
    std::set<int64_t> keep, skip;
    int64_t written;
  } cases[] = {{{}, {}, 4}, {{2}, {}, 5}, {{2}, {3}, 4}};
  for (const auto& c : cases) {
    ImportChoices choices;
    choices.keep_rows = c.keep;
    choices.skip_rows = c.skip;
    const auto done = app_.Import(ctx_, kRuleBill, choices);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(c.written, done->entries_created);
  }
}

// Rows go on the account their payment method is mapped to unless a rule
// names one; a neutral row between two mapped accounts becomes a transfer
// whose way its kind tells, and is written once however often it appears.
TEST_F(ImportAppTest, AccountsBookRowsAndNeutralRowsBecomeTransfers) {
  constexpr std::string_view kBill =
      "交易时间,交易分类,交易对方,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,备注\n"
      "2024-05-03 12:00:00,餐饮,面馆,午饭,支出,20.00,余额,交易成功,B1,\n"
      "2024-05-03 13:00:00,餐饮,便利店,水,支出,3.00,余额,交易成功,B2,\n"
      "2024-05-03 14:00:00,投资理财,天弘基金,余额宝-转出到余额,不计收支,50.00,余额,交易成功,B3,\n"
      "2024-05-03 15:00:00,转账红包,建设银行,提现-实时提现,不计收支,30.00,余额,交易成功,B4,"
      "服务费¥0.03\n"
      "2024-05-03 15:00:00,转账红包,建设银行,提现-实时提现,不计收支,30.00,余额,交易成功,B4,"
      "服务费¥0.03\n"
      "2024-05-03 16:00:00,转账红包,建设银行,提现-实时提现,不计收支,10.00,余额,交易成功,B5,\n"
      "2024-05-03 17:00:00,转账红包,工商银行,提现-实时提现,不计收支,10.00,余额,交易成功,B6,\n";
  auto shop = MakeRule(9, domain::entity::RuleField::kCounterparty, domain::entity::RuleOp::kEquals,
                       "便利店");
  shop.account_id = 7;
  rules_.book = {{shop}, 1};
  imports_.transfer_keys = {"B5"};
  ImportChoices choices;
  choices.accounts = {{"余额", 1}, {"余额宝", 2}, {"建设银行", 3}};

  const auto plan = app_.Preview(ctx_, kBill, choices);
  ASSERT_TRUE(plan.has_value()) << plan.error().Text();
  std::vector<std::optional<int64_t>> accounts;
  for (const PlannedEntry& e : plan->entries) accounts.push_back(e.txn.account_id);
  EXPECT_EQ((std::vector<std::optional<int64_t>>{1, 7}), accounts);
  std::vector<std::string> transfers;
  for (const PlannedTransfer& t : plan->transfers) {
    transfers.push_back(fmt::format("{} {}→{} {}+{}{}", t.line, t.from_account_id, t.to_account_id,
                                    t.amount, t.fee, t.duplicate ? " again" : ""));
  }
  EXPECT_EQ((std::vector<std::string>{"4 2→1 5000+0", "5 1→3 3000+3", "6 1→3 3000+3 again",
                                      "7 1→3 1000+0 again"}),
            transfers);
  EXPECT_EQ(2, plan->transfer_count);
  // 工商银行 is mapped to no account: its row stays left out.
  ASSERT_EQ(1u, plan->skipped.size());
  EXPECT_EQ(8, plan->skipped.First().line);
  std::vector<std::string> counterparts;
  for (const TextCount& c : plan->counterparts)
    counterparts.push_back(fmt::format("{} {}", c.text, c.rows));
  EXPECT_EQ((std::vector<std::string>{"建设银行 3", "余额宝 1", "工商银行 1"}), counterparts);

  const auto done = app_.Import(ctx_, kBill, choices);
  ASSERT_TRUE(done.has_value()) << done.error().Text();
  ASSERT_EQ(2u, done->transfers.size());
  // Oldest first, as the bill lists them, to be written after the entries.
  EXPECT_EQ("B3", done->transfers[0].key);
  EXPECT_EQ("B4", done->transfers[1].key);
  // Transfers are not part of this count; they are handed back in the outcome for another writer.
  EXPECT_EQ(2, done->entries_created);
}

// Builds its own app because the fixture's clock never changes its offset.
TEST(ImportAppTimes, OffsetFollowsTheZoneWithinAnHourAndWrittenOffsetsStay) {
  const JumpingClock clock;
  FakeCategories cats;
  FakeImports imports;
  FakeRules rules;
  const ImportApp app(cats, imports, rules, clock);
  ImportChoices choices;
  choices.columns = import::ParseColumnRoles("time,amount").value();
  // The text has no header: with the roles given, its first line is read as an entry. Two rows lie
  // before the jump and two after it, and the last row carries an offset of its own.
  const auto plan = app.Preview(base::Context(),
                                "2024-03-10 01:59:59,1\n2024-03-10 01:00:00,1\n"
                                "2024-03-10 03:00:00,1\n2024-03-10 03:30:00,1\n"
                                "2024-03-10 12:00:00+08:00,1\n",
                                choices);
  ASSERT_TRUE(plan);
  std::vector<std::string> stored;
  for (const PlannedEntry& e : plan->entries)
    stored.push_back(domain::entity::FormatStored(e.txn.happened_at));
  // A time without an offset takes the one in force at that moment, so 01:59:59 gets -05:00 and
  // 03:00:00 gets -04:00. The +08:00 written in the last row is kept rather than converted to the
  // local zone.
  EXPECT_EQ((std::vector<std::string>{"2024-03-10T01:59:59-05:00", "2024-03-10T01:00:00-05:00",
                                      "2024-03-10T03:00:00-04:00", "2024-03-10T03:30:00-04:00",
                                      "2024-03-10T12:00:00+08:00"}),
            stored);
}

}  // namespace
}  // namespace mavrel::application
