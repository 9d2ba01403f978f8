// The aggregate reads against the plain SQL over the rows, through random
// writes by the repository and by other writers.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::Transaction;
using domain::repository::TransactionFilter;
using testing::At;

// Time texts as other writers may leave them: other offsets, "Z", fractions,
// a lower-case "t", the zero time, the bounds' own texts, and texts that are
// no time at all but still sort among them.
const std::vector<std::string> kOddTexts = {"2024-06-01T00:00:00+08:00",
                                            "2024-06-30T23:59:59+08:00",
                                            "2024-06-30T23:59:59+09:00",
                                            "2024-06-01T00:00:00Z",
                                            "2024-05-31T23:59:59-05:00",
                                            "2024-06-15T12:00:00.5+08:00",
                                            "2024-06-15t12:00:00+08:00",
                                            "0001-01-01T00:00:00Z",
                                            "2024-07-01T00:00:00+14:00",
                                            "2024-06-01",
                                            "2024-06",
                                            "2024",
                                            "",
                                            "zzz",
                                            "2024-06-15 10:00:00",
                                            "2024-6-1T00:00:00Z",
                                            "２０２４-06-01",
                                            "2024-06-30T23:59:59.999+08:00",
                                            "2024-06-31T10:00:00+08:00",
                                            "2024-12-31T23:59:59Z",
                                            "2023-01-01T00:00:00-12:00"};

const std::vector<std::string> kTypes = {"income", "expense"};
// created_at and updated_at of other writers' rows.
constexpr std::string_view kWritten = "2024-01-01T00:00:00Z";

// Day bounds: a date and the offset of the server's zone.
const std::vector<std::string> kDates = {"2024-05-31", "2024-06-01", "2024-06-15", "2024-06-30",
                                         "2024-07-01", "2024-12-31", "0001-01-01", "2023-01-01"};
// Bounds and rows are compared as text, so the offset's first character decides between equal
// clock times: '+' sorts before '-', and '-' before 'Z'. "12:00:00Z" is five hours earlier than
// "12:00:00-05:00" and still sorts after it.
const std::vector<std::string> kOffsets = {"+08:00", "Z", "-05:00"};

// The list must hold an element: for an empty one size() - 1 wraps round to the largest size_t and
// the index runs out of range. The result refers into the list, so it lives no longer than the
// list does.
template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& list) {
  return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
}
// Both ends can be drawn, so Between(rng_, 0, 2) == 0 holds one time in three.
int64_t Between(std::mt19937& rng, int64_t low, int64_t high) {
  return std::uniform_int_distribution<int64_t>(low, high)(rng);
}

class TotalsDifferentialTest : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    // Odd numbers become expense categories and even ones income. The writes below name categories
    // 1 to 4, which relies on these four rows getting those ids.
    for (int i = 1; i <= 4; ++i) {
      Exec(
          fmt::format("INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) "
                      "VALUES('c{}','{}',0,'','t','t')",
                      i, i % 2 ? "expense" : "income"));
    }
  }

  void Exec(const std::string& sql) {
    auto done = store_->DB().Exec(ctx_, sql);
    // A failed ASSERT leaves this helper alone and the caller runs on, which is why the long loops
    // below ask HasFailure() themselves.
    ASSERT_TRUE(done) << sql << ": " << done.error().Text();
  }

  // A write as another program makes it: plain SQL, no foreign keys.
  void Foreign(const std::string& sql) {
    Exec("PRAGMA foreign_keys=OFF");
    Exec(sql);
    Exec("PRAGMA foreign_keys=ON");
  }

  std::string RandomStoredTime() {
    // One text in three is an odd one. The others are real dates, since days stop at 30 and the
    // months are May to July, but their mixed offsets still make text order differ from time
    // order.
    if (Between(rng_, 0, 2) == 0) return Pick(rng_, kOddTexts);
    return fmt::format("2024-{:02}-{:02}T{:02}:{:02}:00{}", Between(rng_, 5, 7),
                       Between(rng_, 1, 30), Between(rng_, 0, 23), Between(rng_, 0, 59),
                       Pick(rng_, kOffsets));
  }

  // The order by id matters for repeating a run: Pick draws an index, so the same seed meets the
  // same entry only if the list comes in the same order.
  std::vector<int64_t> Ids() {
    std::vector<int64_t> ids;
    auto rows = store_->DB().Query(ctx_, "SELECT id FROM transactions ORDER BY id");
    EXPECT_TRUE(rows);
    while (rows && rows->Next()) {
      int64_t id = 0;
      EXPECT_FALSE(rows->Scan(id));
      ids.push_back(id);
    }
    return ids;
  }

  // One random write by the repository or by another writer.
  void RandomWrite() {
    const auto ids = Ids();
    // With no rows yet, id 1 stands in. The writes by id then match nothing, and Delete is
    // expected to report no error for it.
    const int64_t some_id = ids.empty() ? 1 : Pick(rng_, ids);
    const int64_t category = Between(rng_, 1, 5);  // 5 names no category
    const std::string type = Pick(rng_, kTypes);
    const int64_t amount = Between(rng_, 1, 100000);
    switch (Between(rng_, 0, 10)) {
      case 0:
      case 1: {
        Transaction t;
        t.type = type;
        t.amount = amount;
        // The repository's own writes run with foreign keys on, so the unknown category 5 is
        // turned into 4, which makes 4 twice as likely as the others.
        t.category_id = std::min<int64_t>(category, 4);
        t.note = "n";
        t.happened_at =
            At(fmt::format("2024-{:02}-{:02}T{:02}:00:00{}", Between(rng_, 5, 7),
                           Between(rng_, 1, 30), Between(rng_, 0, 23), Pick(rng_, kOffsets)));
        t.created_at = t.updated_at = t.happened_at;
        ASSERT_FALSE(txns_->Create(ctx_, t));
        break;
      }
      case 2:
        Foreign(
            fmt::format("INSERT INTO transactions(type,amount,category_id,note,happened_at,"
                        "created_at,updated_at) VALUES('{}',{},{},'f','{}','{}','{}')",
                        type, amount, category, RandomStoredTime(), kWritten, kWritten));
        break;
      case 3: {
        auto found = txns_->FindById(ctx_, some_id);
        if (!found || !*found) break;  // gone, or a text the entity cannot hold
        // Starting from the stored entry keeps its id and note, while type, amount, category and
        // day may all change at once. The entry's old groups must then lose exactly what its new
        // ones gain.
        Transaction t = **found;
        t.type = type;
        t.amount = amount;
        t.category_id = std::min<int64_t>(category, 4);
        t.happened_at = At(fmt::format("2024-06-{:02}T08:00:00+08:00", Between(rng_, 1, 30)));
        ASSERT_FALSE(txns_->Update(ctx_, t));
        break;
      }
      case 4:
        Foreign(fmt::format("UPDATE transactions SET happened_at='{}', category_id={} WHERE id={}",
                            RandomStoredTime(), category, some_id));
        break;
      case 5:
        // One statement changes many rows: for some_id 10 the remainder is 3, so ids 3, 10, 17 and
        // so on get the type and the larger amount. An amount grows by at most 100,000 a write, so
        // 480 writes stay far from the integer limit.
        Foreign(fmt::format("UPDATE transactions SET type='{}', amount=amount+{} WHERE id % 7 = {}",
                            type, amount, some_id % 7));
        break;
      case 6:
        ASSERT_FALSE(txns_->Delete(ctx_, some_id));
        break;
      case 7:
        Foreign(fmt::format("DELETE FROM transactions WHERE id % 11 = {}", some_id % 11));
        break;
      case 8:  // a new id; the largest moves past every other
        // OR IGNORE leaves the row as it is when id + 1000 is already taken, where a plain UPDATE
        // would fail the test.
        Foreign(
            fmt::format("UPDATE OR IGNORE transactions SET id = id + 1000 WHERE id = {}", some_id));
        break;
      case 9: {  // a batch change over listed ids (one of them unknown) or a filter
        domain::repository::TransactionSelection selection;
        if (Between(rng_, 0, 1) == 0) {
          // The first two ids may be the same one, so a repeated id must not be counted twice.
          // Pick refers into a temporary vector here, which lasts until the end of this statement,
          // long enough for the id to be copied.
          selection.ids = {some_id, Pick(rng_, ids.empty() ? std::vector<int64_t>{1} : ids), 99999};
        } else {
          selection.filter = RandomFilter();
        }
        if (Between(rng_, 0, 1) == 0) {
          ASSERT_FALSE(
              txns_->SetCategory(ctx_, selection, std::min<int64_t>(category, 4), At(kWritten)));
        } else {
          ASSERT_FALSE(txns_->DeleteSelected(ctx_, selection));
        }
        break;
      }
      case 10: {  // entries moved to a new category, which then merges into one of the four
        domain::entity::Category extra{
            0, fmt::format("m{}", some_id), type, std::nullopt, 0, "", At(kWritten), At(kWritten)};
        // The id is given as 0 and read back from `extra` below, so Create has to fill it in
        // before the entries can be moved and merged.
        ASSERT_FALSE(cats_->Create(ctx_, extra));
        domain::repository::TransactionSelection selection;
        selection.filter.category_id = Between(rng_, 1, 4);
        ASSERT_FALSE(txns_->SetCategory(ctx_, selection, extra.id, At(kWritten)));
        ASSERT_FALSE(cats_->Merge(ctx_, extra.id, std::min<int64_t>(category, 4), At(kWritten)));
        break;
      }
    }
  }

  // Start and end are drawn apart, so a range may be upside down and match nothing. With chances
  // of 1/4, 1/4, 2/3 and 2/3, one filter in 36 sets no condition. Amount and note stay unset,
  // because a filter on them would bypass the derived totals this test is after.
  TransactionFilter RandomFilter() {
    TransactionFilter f;
    if (Between(rng_, 0, 3) > 0) {
      f.start = At(fmt::format("{}T00:00:00{}", Pick(rng_, kDates), Pick(rng_, kOffsets)));
    }
    if (Between(rng_, 0, 3) > 0) {
      f.end = At(fmt::format("{}T23:59:59.999999999{}", Pick(rng_, kDates), Pick(rng_, kOffsets)));
    }
    if (Between(rng_, 0, 2) == 0) f.type = Pick(rng_, kTypes);
    if (Between(rng_, 0, 2) == 0) f.category_id = Between(rng_, 1, 5);
    return f;
  }

  // The filter's conditions written out by hand over the rows.
  static std::string PlainWhere(const TransactionFilter& f) {
    // The leading "1" keeps the clause valid when no condition is set: " WHERE 1" alone, or "
    // WHERE 1 AND type='income'".
    std::vector<std::string> terms = {"1"};
    if (!f.type.empty()) terms.push_back(fmt::format("type='{}'", f.type));
    if (f.category_id) terms.push_back(fmt::format("category_id={}", *f.category_id));
    if (f.start) terms.push_back(fmt::format("happened_at>='{}'", FormatStored(*f.start)));
    if (f.end) terms.push_back(fmt::format("happened_at<='{}'", FormatStored(*f.end)));
    return fmt::format(" WHERE {}", fmt::join(terms, " AND "));
  }

  // Every row of a query as text, one line per row.
  std::string Lines(const std::string& sql) {
    std::string out;
    auto rows = store_->DB().Query(ctx_, sql);
    EXPECT_TRUE(rows) << sql;
    while (rows && rows->Next()) {
      // Scan fills four strings, so a query with fewer columns pads itself with ''. An empty
      // column still leaves its space in the line, which is why the expected texts end in "{} {}
      // {} \n" or "{}   \n".
      std::string a, b, c, d;
      EXPECT_FALSE(rows->Scan(a, b, c, d));
      out += fmt::format("{} {} {} {}\n", a, b, c, d);
    }
    return out;
  }

  // Compares whole results as text, so a wrong order of categories or months fails just as a wrong
  // sum does.
  void ExpectAgreement(const TransactionFilter& f) {
    using domain::entity::FormatStored;
    const std::string where = PlainWhere(f);
    const std::string label =
        fmt::format("start={} end={} type={} category={}", f.start ? FormatStored(*f.start) : "-",
                    f.end ? FormatStored(*f.end) : "-", f.type, f.category_id ? *f.category_id : 0);

    auto totals = txns_->Totals(ctx_, f);
    ASSERT_TRUE(totals) << label;
    EXPECT_EQ(Lines("SELECT COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
                    "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), COUNT(*), "
                    "'' FROM transactions" +
                    where),
              fmt::format("{} {} {} \n", totals->income, totals->expense, totals->count))
        << label;

    auto by_category = txns_->TotalsByCategory(ctx_, f);
    ASSERT_TRUE(by_category) << label;
    std::string got;
    for (const auto& row : *by_category) {
      got += fmt::format("{} {} {} \n", row.category_id, row.total_amount, row.count);
    }
    // The inner MAX(t.id) repeats the type but not the bounds: g.newest already lies within them,
    // while a row of the other type may share its text. With expense id 4 and income id 9 at one
    // text, a filter on expenses must rank the category by 4.
    EXPECT_EQ(Lines("SELECT g.category_id, g.total, g.n, '' FROM (SELECT category_id, "
                    "SUM(amount) AS total, COUNT(*) AS n, MAX(happened_at) AS newest FROM "
                    "transactions" +
                    where +
                    " GROUP BY category_id) AS g ORDER BY g.newest "
                    "DESC, (SELECT MAX(t.id) FROM transactions AS t WHERE t.happened_at=g.newest "
                    "AND t.category_id=g.category_id" +
                    (f.type.empty() ? "" : fmt::format(" AND t.type='{}'", f.type)) + ") DESC"),
              got)
        << label;

    auto monthly = txns_->MonthlyTotals(ctx_, f);
    ASSERT_TRUE(monthly) << label;
    got.clear();
    for (const auto& row : *monthly) {
      got += fmt::format("{} {} {} {}\n", row.month, row.income, row.expense, row.count);
    }
    // The month is the first seven characters whatever the text holds: "2024" stays a group of its
    // own and "2024-6-1T00:00:00Z" falls under "2024-6-".
    EXPECT_EQ(Lines("SELECT substr(happened_at, 1, 7) AS m, "
                    "SUM(CASE WHEN type='income' THEN amount ELSE 0 END), "
                    "SUM(CASE WHEN type='income' THEN 0 ELSE amount END), COUNT(*) "
                    "FROM transactions" +
                    where + " GROUP BY m ORDER BY m"),
              got)
        << label;

    // Offsets reach at most 5 * 40 = 200 here, and a page past the last match must come back empty
    // with the full count. Deeper offsets have their own test.
    TransactionFilter paged = f;
    paged.size = Between(rng_, 1, 40);
    paged.page = Between(rng_, 1, 6);
    ExpectSamePage(paged, label);
  }

  void ExpectSamePage(const TransactionFilter& f, const std::string& label) {
    int64_t count = 0;
    ASSERT_FALSE(store_->DB()
                     .QueryRow(ctx_, "SELECT COUNT(*) FROM transactions" + PlainWhere(f))
                     .Scan(count));
    const std::string ids =
        Lines(fmt::format("SELECT id, '', '', '' FROM transactions{} ORDER BY happened_at DESC, "
                          "id DESC LIMIT {} OFFSET {}",
                          PlainWhere(f), f.size, (f.page - 1) * f.size));
    auto page = txns_->List(ctx_, f);
    if (!page) {
      // Only a row on the page whose text is no time may fail the page.
      EXPECT_NE(std::string::npos, page.error().Text().find("parsing time")) << label;
      bool unreadable = false;
      auto rows = store_->DB().Query(
          ctx_, fmt::format("SELECT happened_at FROM transactions{} ORDER BY happened_at DESC, "
                            "id DESC LIMIT {} OFFSET {}",
                            PlainWhere(f), f.size, (f.page - 1) * f.size));
      ASSERT_TRUE(rows);
      while (rows->Next()) {
        std::string text;
        ASSERT_FALSE(rows->Scan(text));
        unreadable = unreadable || !domain::entity::ParseRfc3339(text);
      }
      // The failure is excused only if the plain query finds such a row on this very page; a bad
      // text elsewhere in the table does not explain it.
      EXPECT_TRUE(unreadable) << label << ": " << page.error().Text();
      return;
    }
    EXPECT_EQ(count, page->total) << label;
    std::string got;
    for (const auto& t : page->items) got += fmt::format("{}   \n", t.id);
    EXPECT_EQ(ids, got) << label << " page " << f.page << " size " << f.size;
  }

  // The fixed seed repeats the draws from run to run with the same standard library; the
  // distributions may differ between libraries. Each test gets a new fixture and so starts from
  // the seed again, and one added draw shifts all that follow.
  std::mt19937 rng_{20241215};
};

TEST_F(TotalsDifferentialTest, EveryReadAgreesWithTheRowsThroughRandomWrites) {
  for (int round = 0; round < 60; ++round) {
    for (int i = 0; i < 8; ++i) RandomWrite();
    for (int i = 0; i < 6; ++i) ExpectAgreement(RandomFilter());
    // The empty filter is checked in each round because it reads the all-time totals, a path the
    // random filters seldom take.
    ExpectAgreement(TransactionFilter());
    if (HasFailure()) return;
  }
}

// The step of 2,600 seconds spreads 3,000 entries over 7,800,000 seconds, about 90 days, so the
// last falls on July 30. Every third is income, and the categories run from 1 to 4 in turn.
TEST_F(TotalsDifferentialTest, DeepPagesAgreeWithThePlainOffset) {
  // 3,000 entries over three months, a few at texts of their own; then
  // pages at offsets past the point where the walk over the totals starts.
  Foreign(
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "SELECT CASE WHEN value % 3 = 0 THEN 'income' ELSE 'expense' END, value, 1 + value % 4, '', "
      "strftime('%Y-%m-%dT%H:%M:%S+08:00', '2024-05-01', '+' || (value * 2600) || ' seconds'), "
      "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z' FROM (WITH RECURSIVE n(value) AS (SELECT 1 "
      "UNION ALL SELECT value + 1 FROM n "
      "WHERE value < 3000) SELECT value FROM n)");
  Foreign(
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "VALUES ('income', 5, 2, '', '2024-06-15T12:00:00Z', 'x', 'x'), "
      "('expense', 6, 3, '', '2024-06-15T12:00:00Z', 'x', 'x'), "
      "('expense', 7, 3, '', '2024-06-01T00:00:00-05:00', 'x', 'x')");
  // 'x' marks the three rows just written. ExpectSamePage excuses a failed page only by an
  // unreadable happened_at, so the other two times must be readable before a page is listed.
  Exec(
      "UPDATE transactions SET created_at='2024-01-01T00:00:00Z', "
      "updated_at='2024-01-01T00:00:00Z' WHERE created_at='x'");
  int compared = 0;
  for (int i = 0; i < 400 && compared < 80; ++i) {
    TransactionFilter f = RandomFilter();
    int64_t count = 0;
    ASSERT_FALSE(store_->DB()
                     .QueryRow(ctx_, "SELECT COUNT(*) FROM transactions" + PlainWhere(f))
                     .Scan(count));
    // Also keeps the draw below valid, as its lower end of 1000 may not pass count - 1.
    if (count <= 1000) continue;
    f.size = Between(rng_, 1, 60);
    // Draws the position of an entry and takes the page holding it, so the page is not empty.
    // Position 2500 at size 40 gives page 63 and offset 2480; position 1000 at size 60 gives
    // offset 960, a little under 1000.
    f.page = 1 + Between(rng_, 1000, count - 1) / f.size;
    ExpectSamePage(f, fmt::format("round {}", i));
    ++compared;
    if (HasFailure()) return;
  }
  // Without this the test could pass after skipping nearly all its filters.
  EXPECT_EQ(80, compared);
}

TEST_F(TotalsDifferentialTest, CategoriesWhoseNewestEntriesShareATextGoByTheLargerId) {
  Foreign(
      "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "VALUES ('expense', 1, 3, '', '2024-06-15T12:00:00Z', '2024-01-01T00:00:00Z', "
      "'2024-01-01T00:00:00Z'), "
      "('income', 2, 2, '', '2024-06-15T12:00:00Z', '2024-01-01T00:00:00Z', "
      "'2024-01-01T00:00:00Z'), "
      "('expense', 3, 1, '', '2024-06-15T12:00:00+08:00', '2024-01-01T00:00:00Z', "
      "'2024-01-01T00:00:00Z'), "
      "('expense', 4, 3, '', '2024-06-01T00:00:00Z', '2024-01-01T00:00:00Z', "
      "'2024-01-01T00:00:00Z')");
  // Expected order is 2, 3, 1. Categories 2 and 3 share the newest text and id 2 beats id 1; the
  // larger id 4 of category 3 is at an older text and must not count. Category 1 comes last, since
  // "+08:00" sorts before "Z".
  ExpectAgreement(TransactionFilter());
  Exec("DELETE FROM transactions WHERE id = 2");  // category 2 has no entry left
  ExpectAgreement(TransactionFilter());
  // Category 3 loses its newest entry and falls back to id 4 of June 1, so the order becomes 2, 1,
  // 3.
  Exec("UPDATE transactions SET category_id = 2 WHERE id = 1");
  ExpectAgreement(TransactionFilter());
}

TEST_F(TotalsDifferentialTest, ATotalPastTheIntegerRangeIsSQLitesOverflowUntilItIsBack) {
  // One such amount fits in 64 bits, whose limit is about 9.22e18, but two make 1.2e19 and do not.
  constexpr int64_t kHuge = 6'000'000'000'000'000'000;
  for (int i = 0; i < 2; ++i) {
    Foreign(fmt::format(
        "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
        "VALUES ('income', {}, 1, '', '2024-06-15T12:00:00+08:00', 't', 't')",
        kHuge));
  }
  TransactionFilter june;
  june.start = At("2024-06-01T00:00:00+08:00");
  june.end = At("2024-06-30T23:59:59+08:00");
  // June is read through the split range and the empty filter through the all-time totals, so both
  // ways have to end in the same error.
  for (const TransactionFilter& f : {june, TransactionFilter()}) {
    auto totals = txns_->Totals(ctx_, f);
    ASSERT_FALSE(totals);
    EXPECT_NE(std::string::npos, totals.error().Text().find("integer overflow"));
    EXPECT_TRUE(totals.error().Is(db::ErrIntegerOverflow()));
    EXPECT_FALSE(txns_->TotalsByCategory(ctx_, f));
  }
  // The remaining sum fits again and must come back as the exact integer, even if a derived total
  // had turned into a REAL meanwhile.
  Exec("DELETE FROM transactions WHERE id = 1");
  for (const TransactionFilter& f : {june, TransactionFilter()}) {
    auto totals = txns_->Totals(ctx_, f);
    ASSERT_TRUE(totals) << totals.error().Text();
    EXPECT_EQ(kHuge, totals->income);
    EXPECT_EQ(1, totals->count);
  }
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
