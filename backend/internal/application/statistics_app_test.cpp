/*
 * Runs StatisticsApp against the repositories of a shared fixture, so the SQL behind the totals is
 * exercised along with the arithmetic on top. Tests add categories and entries through the
 * repositories, drop to raw SQL for states such as a missing category or a NULL icon, and often
 * compare results flattened to text lines. Ids are assigned from 1 in order of creation, and
 * several expectations spell them out. Happened-at texts carry explicit offsets, which matters
 * where an instant and its written month disagree.
 */
#include "application/statistics_app.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <limits>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Category;
using domain::entity::Time;
using domain::entity::Transaction;
using domain::repository::TransactionFilter;
using infrastructure::db::testing::Status;
using infrastructure::repository::testing::At;

TransactionFilter Range(std::optional<Time> start, std::optional<Time> end) {
  TransactionFilter filter;
  filter.start = start;
  filter.end = end;
  return filter;
}

// Gives each test a service built over the fixture's repositories; the base SetUp runs first
// because `service_` is built from `txns_` and `cats_`.
class StatisticsTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    service_ = std::make_unique<StatisticsApp>(*txns_, *cats_);
  }
  int64_t AddCategory(std::string name, std::string type) {
    Category c{0, std::move(name), std::move(type), std::nullopt, 0, "", Time{}, Time{}};
    EXPECT_EQ("OK", Status(cats_->Create(ctx_, c)));
    // Create has filled in the id, which started at 0 above.
    return c.id;
  }
  void Add(std::string type, int64_t amount, int64_t category, std::string_view happened) {
    Transaction t{0, std::move(type), amount, category, "", At(happened), Time{}, Time{}};
    EXPECT_EQ("OK", Status(txns_->Create(ctx_, t)));
  }
  // "id name type total count" per row.
  std::vector<std::string> Rows(const std::optional<Time>& start, const std::optional<Time>& end) {
    auto stats = service_->ByCategory(ctx_, Range(start, end));
    EXPECT_TRUE(stats.has_value()) << stats.error().Text();
    std::vector<std::string> out;
    // After a failed call the loop runs over an empty list, so the test reports the error instead
    // of reading a missing value.
    for (const CategoryStat& s : stats.value_or(std::vector<CategoryStat>{})) {
      out.push_back(std::to_string(s.category_id) + " " + s.category_name + " " + s.type + " " +
                    std::to_string(s.total_amount) + " " + std::to_string(s.count));
    }
    return out;
  }

  std::unique_ptr<StatisticsApp> service_;
};

TEST_F(StatisticsTest, EveryEntryInTheRangeCounts) {
  const int64_t food = AddCategory("餐饮", "expense");
  const int64_t pay = AddCategory("工资", "income");
  // 24 entries a day fill 1 to 5 May, with amounts 100 to 219: 12000 + 7140 = 19140 in all.
  for (int i = 0; i < 120; ++i) {
    Add("expense", 100 + i, food,
        fmt::format("2024-05-{:02d}T{:02d}:00:00+08:00", 1 + i / 24, i % 24));
  }
  Add("income", 500000, pay, "2024-04-30T23:59:59+08:00");  // the day before
  const auto start = At("2024-05-01T00:00:00+08:00");
  const auto end = At("2024-05-31T23:59:59.999999999+08:00");

  auto s = service_->Summary(ctx_, Range(start, end));
  ASSERT_TRUE(s.has_value()) << s.error().Text();
  EXPECT_EQ(120, s->count);
  EXPECT_EQ(0, s->income);
  EXPECT_EQ(120 * 100 + 119 * 120 / 2, s->expense);
  EXPECT_EQ(-s->expense, s->net);
  EXPECT_EQ((std::vector<std::string>{"1 餐饮 expense 19140 120"}), Rows(start, end));

  // Without bounds the April income joins in: 121 entries and a net of 480860.
  auto all = service_->Summary(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(121, all->count);
  EXPECT_EQ(500000, all->income);
  EXPECT_EQ(500000 - 19140, all->net);
}

// Summary still succeeds with zeros, but ByCategory has no row for a category without matching
// entries.
TEST_F(StatisticsTest, EmptyRangeGivesZerosAndAnEmptyList) {
  AddCategory("餐饮", "expense");
  Add("expense", 1, 1, "2024-05-01T10:00:00Z");
  auto s = service_->Summary(ctx_, Range(At("2025-01-01T00:00:00Z"), std::nullopt));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(0, s->income);
  EXPECT_EQ(0, s->expense);
  EXPECT_EQ(0, s->net);
  EXPECT_EQ(0, s->count);
  auto rows = service_->ByCategory(ctx_, Range(At("2025-01-01T00:00:00Z"), std::nullopt));
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
}

// Rows are grouped by category id, not by name, so the two categories called 餐饮 stay apart, and
// they are ordered by each category's newest entry.
TEST_F(StatisticsTest, RowsFollowEachCategorysNewestEntryAndItsOwnType) {
  const int64_t food = AddCategory("餐饮", "expense");
  const int64_t food2 = AddCategory("餐饮", "expense");
  const int64_t unnamed = AddCategory("", "income");
  Add("income", 300, food, "2024-05-01T09:00:00Z");  // income under an expense category
  Add("expense", 20, food2, "2024-05-01T12:00:00Z");
  Add("expense", 5, unnamed, "2024-05-01T12:00:00Z");  // same time, larger id: first
  Add("expense", 7, food, "2024-05-01T08:00:00Z");
  // An entry whose category id no category has, written with the rule off.
  ASSERT_TRUE(store_->DB().Exec(
      ctx_,
      "pragma foreign_keys(0); INSERT INTO transactions(type,amount,category_id,note,"
      "happened_at,created_at,updated_at) VALUES('expense',9,77,'','2024-05-01T07:00:00Z',"
      "'t','t'); pragma foreign_keys(1)"));

  // Category 1 adds income and expense alike, 300 + 7 = 307, and its row says expense because the
  // type comes from the category. Unnamed 3 and unknown 77 share the fallback name, but only 77
  // has an empty type.
  const std::vector<std::string> expected = {
      "3 未分类 income 5 1",
      "2 餐饮 expense 20 1",
      "1 餐饮 expense 307 2",
      "77 未分类  9 1",
  };
  EXPECT_EQ(expected, Rows(std::nullopt, std::nullopt));
  // Summary goes by each entry's own type: expenses are 20 + 5 + 7 + 9 = 41, the unknown
  // category's included.
  auto s = service_->Summary(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(300, s->income);
  EXPECT_EQ(41, s->expense);
  EXPECT_EQ(259, s->net);
  EXPECT_EQ(5, s->count);
}

TEST_F(StatisticsTest, FiguresBeyondTheIntegerRangeAreErrors) {
  const int64_t food = AddCategory("餐饮", "expense");
  Add("income", std::numeric_limits<int64_t>::max(), food, "2024-05-01T10:00:00Z");
  Add("expense", -1, food, "2024-05-01T11:00:00Z");  // storage puts no bound on amounts
  // Both sums fit, but max - (-1) does not, so the error comes from Summary's own subtraction and
  // carries no SQL prefix.
  auto net = service_->Summary(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_FALSE(net.has_value());
  EXPECT_EQ("integer overflow", net.error().Text());

  // The first 1 already overflows the income sum. ByCategory adds incomes and expenses together,
  // so there it only makes up for the -1, and the second 1 is what exceeds the range.
  Add("income", 1, food, "2024-05-01T12:00:00Z");
  Add("income", 1, food, "2024-05-01T13:00:00Z");
  net = service_->Summary(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_FALSE(net.has_value());
  EXPECT_EQ("SQL logic error: integer overflow (1)", net.error().Text());
  auto rows = service_->ByCategory(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ("SQL logic error: integer overflow (1)", rows.error().Text());
}

TEST_F(StatisticsTest, CategoryListFailureFailsByCategory) {
  AddCategory("餐饮", "expense");
  Add("expense", 1, 1, "2024-05-01T10:00:00Z");
  // The totals still load; reading the category list then fails on the NULL icon, and ByCategory
  // passes that error on unchanged.
  ASSERT_TRUE(store_->DB().Exec(ctx_, "UPDATE categories SET icon=NULL"));
  auto rows = service_->ByCategory(ctx_, Range(std::nullopt, std::nullopt));
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(
      R"(sql: Scan error on column index 5, name "icon": converting NULL to string is unsupported)",
      rows.error().Text());
}

// "month income expense net count" per element, or the error's text.
std::vector<std::string> MonthLines(const base::Result<MonthlyFigures>& figures) {
  if (!figures) return {figures.error().Text()};
  std::vector<std::string> out;
  for (const MonthStat& m : figures->months) {
    out.push_back(fmt::format("{} {} {} {} {}", m.month, m.income, m.expense, m.net, m.count));
  }
  return out;
}

TEST_F(StatisticsTest, MonthlyFiguresSpanTheRangeWithEmptyMonthsAsZeros) {
  const int64_t food = AddCategory("餐饮", "expense");
  const int64_t pay = AddCategory("工资", "income");
  Add("expense", 100, food, "2024-03-31T23:59:59+08:00");
  // As an instant this is 2024-04-01T01:00Z, so grouping by UTC or by +08:00 would put it in
  // April.
  Add("income", 5000, pay, "2024-03-31T20:00:00-05:00");  // its own text says March
  Add("expense", 7, food, "2024-06-01T00:00:00+08:00");
  // Texts that name no month count in no month.
  ASSERT_TRUE(store_->DB().Exec(
      ctx_,
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "VALUES('expense',9,1,'','2024-13-01T00:00:00Z','t','t'),"
      "('expense',9,1,'','zzz','t','t')"));

  struct Case {
    std::optional<std::string> start, end, type;
    std::vector<std::string> expected;
  };
  // A lone start of 2024-07-01 lies past all entries: the last month falls back to the first,
  // which leaves one month of zeros. The type none matches nothing and comes without bounds, so
  // there is no month to list. 1924-01 to 2024-01 is 1201 months, one over the limit.
  const std::vector<Case> cases = {
      {std::nullopt,
       std::nullopt,
       std::nullopt,
       {"2024-03 5000 100 4900 2", "2024-04 0 0 0 0", "2024-05 0 0 0 0", "2024-06 0 7 -7 1"}},
      {"2024-02-15",
       "2024-04-10",
       std::nullopt,
       {"2024-02 0 0 0 0", "2024-03 5000 100 4900 2", "2024-04 0 0 0 0"}},
      {"2024-05-01", std::nullopt, std::nullopt, {"2024-05 0 0 0 0", "2024-06 0 7 -7 1"}},
      {std::nullopt, "2024-04-30", "expense", {"2024-03 0 100 -100 1", "2024-04 0 0 0 0"}},
      {"2024-07-01", std::nullopt, std::nullopt, {"2024-07 0 0 0 0"}},
      {"2024-07-01", "2024-06-01", std::nullopt, {"开始日期晚于结束日期"}},
      {"2024-06-20", "2024-06-10", std::nullopt, {"开始日期晚于结束日期"}},  // one month alike
      {std::nullopt, std::nullopt, "none", {}},
      {"1924-01-01", "2024-01-31", std::nullopt, {"时间范围过大"}},
  };
  for (const Case& c : cases) {
    TransactionFilter filter;
    // Bounds cover whole days at +08:00, down to the end's last nanosecond.
    if (c.start) filter.start = At(*c.start + "T00:00:00+08:00");
    if (c.end) filter.end = At(*c.end + "T23:59:59.999999999+08:00");
    if (c.type) filter.type = *c.type;
    EXPECT_EQ(c.expected, MonthLines(service_->Monthly(ctx_, filter)))
        << c.start.value_or("-") << " " << c.end.value_or("-") << " " << c.type.value_or("-");
  }
  // One month shorter than the refused case above: exactly 1200 months are allowed, without
  // clamping.
  TransactionFilter hundred_years;
  hundred_years.start = At("1924-02-01T00:00:00+08:00");
  hundred_years.end = At("2024-01-31T23:59:59+08:00");
  auto months = service_->Monthly(ctx_, hundred_years);
  ASSERT_TRUE(months) << months.error().Text();
  EXPECT_EQ(1200u, months->months.size());
  EXPECT_FALSE(months->clamped);
}

// A stray date (the zero time, a typo year) must not hide all-time figures:
// without a range the newest 1,200 months are shown, marked as cut short; a
// range a person gives keeps its cap.
TEST_F(StatisticsTest, MonthlyWithoutARangeShowsTheNewest1200Months) {
  const int64_t food = AddCategory("餐饮", "expense");
  Add("expense", 5, food, "2024-03-10T10:00:00+08:00");
  struct Case {
    std::string stray;
    std::string first, last;
  };
  // Counting back 1199 months from the newest gives the first: 2024-03 gives 1924-04. In the last
  // case the stray is the newest, so the window follows it and the real 2024-03 entry falls
  // outside.
  const std::vector<Case> cases = {
      {"0001-01-01T00:00:00Z", "1924-04", "2024-03"},
      {"1900-05-01T00:00:00+08:00", "1924-04", "2024-03"},
      {"2204-03-01T00:00:00+08:00", "2104-04", "2204-03"},
  };
  for (const Case& c : cases) {
    Add("expense", 7, food, c.stray);
    auto figures = service_->Monthly(ctx_, TransactionFilter());
    ASSERT_TRUE(figures) << figures.error().Text();
    EXPECT_TRUE(figures->clamped) << c.stray;
    ASSERT_EQ(1200u, figures->months.size()) << c.stray;
    EXPECT_EQ(c.first, figures->months.front().month) << c.stray;
    EXPECT_EQ(c.last, figures->months.back().month) << c.stray;

    TransactionFilter half;  // one bound given: the cap holds
    // The first month comes from the oldest entry; even from 2024-03, as in the last case, to
    // 2300-01 is 3311 months.
    half.end = At("2300-01-01T00:00:00+08:00");
    EXPECT_EQ(std::vector<std::string>{"时间范围过大"}, MonthLines(service_->Monthly(ctx_, half)))
        << c.stray;
    // Only the strays have amount 7, so each case starts again from the one real entry.
    ASSERT_TRUE(store_->DB().Exec(ctx_, "DELETE FROM transactions WHERE amount=7"));
  }
  auto figures = service_->Monthly(ctx_, TransactionFilter());
  ASSERT_TRUE(figures);
  EXPECT_FALSE(figures->clamped);
  EXPECT_EQ(std::vector<std::string>{"2024-03 0 5 -5 1"}, MonthLines(figures));
}

}  // namespace
}  // namespace mavrel::application
