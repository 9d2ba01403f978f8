/*
 * Runs TransactionRepo against a real SQLite database and checks what is stored, how lists are
 * ordered and paged, and how totals and batch changes come out. A fixture sets up the repositories
 * and two categories. The tests then add entries through Create, or in bulk through raw SQL, and
 * read them back through the repository. Raw SQL, and in one test a second SQLite connection,
 * produce states the repository would not write itself. Many expectations name entry ids, so the
 * order of the inserts within a test matters.
 */
#include "infrastructure/repository/transaction_repo_impl.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <limits>

#include "infrastructure/db/test_support.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using base::Context;
using base::Error;
using db::testing::Status;
using domain::entity::Category;
using domain::entity::FormatJson;
using domain::entity::Time;
using domain::entity::Transaction;
using domain::repository::TransactionFilter;

using testing::At;

// An absent bound leaves that side of the range open.
TransactionFilter Bounds(std::optional<Time> start, std::optional<Time> end) {
  TransactionFilter filter;
  filter.start = start;
  filter.end = end;
  return filter;
}

// The defaults leave a condition out: an empty type matches both types, and page and size 0 make
// List fall back to page 1 with 50 entries.
TransactionFilter Filter(std::string type, std::optional<int64_t> category = std::nullopt,
                         std::optional<Time> start = std::nullopt,
                         std::optional<Time> end = std::nullopt, int64_t page = 0,
                         int64_t size = 0) {
  TransactionFilter f;
  f.type = std::move(type);
  f.category_id = category;
  f.start = start;
  f.end = end;
  f.page = page;
  f.size = size;
  return f;
}

// The base fixture supplies the store, the context and the repositories used here; this class adds
// the categories that entries must refer to. The tests rely on their ids: 1 is the expense
// category, 2 the income one.
class TransactionRepoTest : public testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    // A fatal assertion inside the base SetUp only returns from that function, so without this
    // check the lines below would run on a half-built fixture.
    ASSERT_FALSE(HasFatalFailure());
    // The order decides the ids: the expense category is created first and becomes 1, the income
    // category becomes 2.
    for (const char* type : {"expense", "income"}) {
      Category c{0, "c", type, std::nullopt, 0, "", Time{}, Time{}};
      ASSERT_EQ("OK", Status(cats_->Create(ctx_, c)));
    }
  }
  db::Database& db() { return store_->DB(); }
  TransactionRepo& repo() { return *txns_; }

  // Returns the id that Create wrote into the entry, or 0 if Create failed. The type need not
  // agree with the category's type, and several tests mix them on purpose.
  int64_t Add(std::string type, int64_t amount, int64_t category, std::string_view happened,
              std::string note = "") {
    Transaction t{0,
                  std::move(type),
                  amount,
                  category,
                  std::move(note),
                  At(happened),
                  At("2024-01-01T00:00:00Z"),
                  At("2024-01-01T00:00:00Z")};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // be used in a function that returns one.
    EXPECT_EQ("OK", Status(repo().Create(ctx_, t)));
    return t.id;
  }
  // Inserts n expense entries in category 1 with ids 1..n, entry x at
  // 2024-01-01 plus x minutes (UTC), all in one statement.
  void AddMany(int n) {
    // The amount equals x as well, so the first k entries add up to k(k+1)/2. The ids start at 1
    // only while no entry has been added before. A failure here ends AddMany but not the calling
    // test, whose own checks must then notice the missing entries.
    ASSERT_TRUE(db().Exec(
        ctx_,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<?) "
        "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
        "SELECT 'expense', x, 1, '', strftime('%Y-%m-%dT%H:%M:%SZ', '2024-01-01', x || ' "
        "minutes'), "
        "'2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z' FROM c",
        {int64_t{n}}));
  }
  // On a failed List the result is empty and `total` is left untouched, so a caller that presets
  // it to -1 can tell a failure from an empty table.
  std::vector<int64_t> IDs(const TransactionFilter& f, int64_t* total = nullptr) {
    auto page = repo().List(ctx_, f);
    EXPECT_TRUE(page.has_value()) << page.error().Text();
    std::vector<int64_t> ids;
    if (!page) return ids;
    for (const Transaction& t : page->items) ids.push_back(t.id);
    if (total != nullptr) *total = page->total;
    return ids;
  }
};

TEST_F(TransactionRepoTest, CreateReadUpdateDelete) {
  Transaction t{0,
                "income",
                1234,
                2,
                "午饭",
                At("2024-05-01T20:05:09.75+08:00"),
                At("2024-05-02T01:02:03.5Z"),
                At("2024-05-02T01:02:03.5Z")};
  ASSERT_EQ("OK", Status(repo().Create(ctx_, t)));
  EXPECT_EQ(1, t.id);
  EXPECT_EQ(750'000'000, t.happened_at.nanos);  // the object keeps its unshortened value
  auto found = repo().FindById(ctx_, 1);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ("income", (*found)->type);
  EXPECT_EQ(1234, (*found)->amount);
  EXPECT_EQ(2, (*found)->category_id);
  EXPECT_EQ("午饭", (*found)->note);
  // The stored text drops the fraction of a second (.75 here) but keeps the offset the time was
  // given with, so the entry reads back as +08:00 and not as UTC.
  EXPECT_EQ("2024-05-01T20:05:09+08:00", FormatJson((*found)->happened_at));
  EXPECT_EQ("2024-05-02T01:02:03Z", FormatJson((*found)->created_at));

  Transaction changed = **found;
  changed.type = "expense";
  changed.note = "";
  changed.happened_at = Time{};
  // The UPDATE statement has no created_at column, so this value must be ignored; the check below
  // still expects the creation time from May 2024.
  changed.created_at = At("2030-01-01T00:00:00Z");
  changed.updated_at = At("2024-06-01T08:00:00-05:00");
  ASSERT_EQ("OK", Status(repo().Update(ctx_, changed)));
  found = repo().FindById(ctx_, 1);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ("expense", (*found)->type);
  EXPECT_EQ("", (*found)->note);
  EXPECT_EQ("0001-01-01T00:00:00Z", FormatJson((*found)->happened_at));
  EXPECT_EQ("2024-05-02T01:02:03Z", FormatJson((*found)->created_at));
  EXPECT_EQ("2024-06-01T08:00:00-05:00", FormatJson((*found)->updated_at));

  ASSERT_EQ("OK", Status(repo().Delete(ctx_, 1)));
  // A DELETE that matches no row is a success, so deleting a missing id reports no error.
  EXPECT_EQ("OK", Status(repo().Delete(ctx_, 1)));
  found = repo().FindById(ctx_, 1);
  ASSERT_TRUE(found.has_value());
  EXPECT_FALSE(found->has_value());
  EXPECT_EQ(2, Add("expense", 1, 1, "2024-01-01T00:00:00Z"));  // ids are never reused
}

TEST_F(TransactionRepoTest, StorageRefusesUnknownCategory) {
  Transaction t{0, "expense", 1, 99, "", Time{}, Time{}, Time{}};
  // With no account on the entry, MissingReference does not query the accounts and puts the broken
  // foreign key down to the category. The wrapped error keeps SQLite's text while Is() recognizes
  // the domain error, and both sides are checked.
  const base::Error err = repo().Create(ctx_, t);
  EXPECT_EQ("constraint failed: FOREIGN KEY constraint failed (787)", Status(err));
  EXPECT_TRUE(err.Is(domain::repository::ErrCategoryMissing()));
  // Create assigns the id only after the write has succeeded, so a refused entry keeps its 0.
  EXPECT_EQ(0, t.id);
  int64_t total = -1;
  EXPECT_TRUE(IDs({}, &total).empty());
  EXPECT_EQ(0, total);
}

// Entries written many at a time, in more statements than one: each gets
// the next id in order, its account and its place in the note index; a
// missing category or account in the last statement leaves none written.
TEST_F(TransactionRepoTest, CreateAllWritesEveryEntryInOrderOrNone) {
  // Account 7 must exist before the entries that name it, or their side rows would break the
  // foreign key.
  ASSERT_TRUE(db().Exec(ctx_,
                        "INSERT INTO accounts(id, name, kind, created_at, updated_at) "
                        "VALUES (7, '现金', 'cash', 'x', 'x')"));
  // An earlier entry makes the expected ids start after an existing one rather than at 1.
  const int64_t before = Add("expense", 1, 1, "2024-05-01T10:00:00+08:00");
  // Entry i gets amount 100+i and a note ending in i, so a swapped row would show. Even entries
  // use account 7 and odd ones none, which mixes entries with and without a side row in the same
  // call.
  const auto Entries = [](size_t n) {
    std::vector<Transaction> entries;
    for (size_t i = 0; i < n; ++i) {
      entries.push_back({0, "expense", static_cast<int64_t>(100 + i), 1,
                         "房租 " + std::to_string(i), At("2024-06-01T09:00:00+08:00"), Time{},
                         Time{}, i % 2 == 0 ? std::optional<int64_t>(7) : std::nullopt});
    }
    return entries;
  };
  std::vector<Transaction> entries = Entries(450);
  ASSERT_EQ("OK", Status(repo().CreateAll(ctx_, entries)));
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_EQ(before + 1 + static_cast<int64_t>(i), entries[i].id);
    auto found = repo().FindById(ctx_, entries[i].id);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(entries[i].amount, (*found)->amount);
    EXPECT_EQ(entries[i].account_id, (*found)->account_id);
  }
  // The inner double quotes make the search one phrase, so the digits must directly follow the
  // word: notes ending in 144, 244 or 344 do not count.
  auto indexed =
      db().QueryRow(ctx_, "SELECT COUNT(*) FROM txn_note_search WHERE note MATCH '\"房租 44\"'");
  int64_t matches = 0;
  ASSERT_EQ("OK", Status(indexed.Scan(matches)));
  EXPECT_EQ(11, matches);  // 44 and 440..449

  struct Case {
    int64_t category_id;
    std::optional<int64_t> account_id;
    const Error& want;
  };
  // Each case breaks just one reference. The second keeps the valid category 1, so the error must
  // name the account.
  const Case refused[] = {{99, std::nullopt, domain::repository::ErrCategoryMissing()},
                          {1, 98, domain::repository::ErrAccountMissing()}};
  for (const Case& c : refused) {
    // Only the last of the 250 entries is bad, so the 249 good ones before it would show up in the
    // total if they were not rolled back.
    std::vector<Transaction> more = Entries(250);
    more.back().category_id = c.category_id;
    more.back().account_id = c.account_id;
    EXPECT_TRUE(repo().CreateAll(ctx_, more).Is(c.want)) << c.category_id;
    int64_t total = -1;
    IDs({}, &total);
    // The 1 entry added first plus the 450 of the successful call.
    EXPECT_EQ(451, total) << c.category_id;
  }
}

// Entries 1 and 3 share the same time, so 3 comes before 1. All offsets are equal here, which
// makes the order of the stored texts the order in time.
TEST_F(TransactionRepoTest, NewestFirstWithTiesByLargerID) {
  Add("expense", 1, 1, "2024-05-01T10:00:00+08:00");  // 1
  Add("expense", 1, 1, "2024-05-01T09:00:00+08:00");  // 2
  Add("expense", 1, 1, "2024-05-01T10:00:00+08:00");  // 3
  Add("expense", 1, 1, "2024-05-01T11:00:00+08:00");  // 4
  EXPECT_EQ((std::vector<int64_t>{4, 3, 1, 2}), IDs({}));
}

TEST_F(TransactionRepoTest, PagingLimits) {
  AddMany(1200);
  struct Case {
    int64_t page, size;
    size_t count;
    int64_t first_id;
  };
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Entry 1200 is the newest, so a page that starts at offset o begins with id 1200-o: page 3 of
  // size 500 has offset 1000, begins with id 200 and holds the last 200 entries. That offset also
  // equals kDeepOffset, so List consults FindPageStart. Page 121 of size 10 has offset 1200, the
  // first one past the end. Page kMax/50+2 is the smallest whose offset at size 50 overflows:
  // kMax/50+1 times 50 is 43 above kMax.
  const Case cases[] = {
      {1, 0, 50, 1200},          {1, -1, 50, 1200},  {1, 501, 500, 1200},
      {1, 100000, 500, 1200},    {0, 10, 10, 1200},  {-5, 10, 10, 1200},
      {2, 10, 10, 1190},         {3, 500, 200, 200}, {4, 500, 0, 0},
      {121, 10, 0, 0},           {kMax, 50, 0, 0},   {kMax, 500, 0, 0},
      {kMax / 50 + 2, 50, 0, 0},
  };
  for (const Case& c : cases) {
    int64_t total = 0;
    const auto ids =
        IDs(Filter("", std::nullopt, std::nullopt, std::nullopt, c.page, c.size), &total);
    // List counts before it looks at the offset, so even a page past the end, or one whose offset
    // overflows, carries the full total.
    EXPECT_EQ(1200, total) << c.page << "/" << c.size;
    EXPECT_EQ(c.count, ids.size()) << c.page << "/" << c.size;
    if (!ids.empty()) {
      EXPECT_EQ(c.first_id, ids.front()) << c.page << "/" << c.size;
    }
  }
}

// The five entries surround one day at +08:00: entry 1 lies a second before it, 2 exactly on its
// start, 4 in its last second and 5 on the next midnight. Both bounds include entries that fall on
// them.
TEST_F(TransactionRepoTest, ConditionsCombine) {
  Add("expense", 1, 1, "2024-04-30T23:59:59+08:00");  // 1
  Add("income", 1, 2, "2024-05-01T00:00:00+08:00");   // 2
  Add("expense", 1, 2, "2024-05-01T12:00:00+08:00");  // 3
  Add("income", 1, 1, "2024-05-01T23:59:59+08:00");   // 4
  Add("expense", 1, 1, "2024-05-02T00:00:00+08:00");  // 5
  const auto start = At("2024-05-01T00:00:00+08:00");
  const auto end = At("2024-05-01T23:59:59.999999999+08:00");
  struct Case {
    TransactionFilter filter;
    std::vector<int64_t> ids;
  };
  // The type is compared with case, so "Income" finds nothing. The filter for expense, category 1
  // and both bounds is empty because each entry but 2 fails just one condition: dropping the type
  // would let in 4, the category 3, the start 1 and the end 5.
  const Case cases[] = {
      {Filter(""), {5, 4, 3, 2, 1}},
      {Filter("income"), {4, 2}},
      {Filter("Income"), {}},
      {Filter("", 2), {3, 2}},
      {Filter("", std::nullopt, start), {5, 4, 3, 2}},
      {Filter("", std::nullopt, std::nullopt, end), {4, 3, 2, 1}},
      {Filter("", std::nullopt, start, end), {4, 3, 2}},
      {Filter("expense", 1, start, end), {}},
      {Filter("income", 1, start, end), {4}},
      {Filter("expense", std::nullopt, std::nullopt, end, 1, 1), {3}},
  };
  for (const Case& c : cases) {
    int64_t total = -1;
    EXPECT_EQ(c.ids, IDs(c.filter, &total)) << c.filter.type;
    // The case with page size 1 is left out: two entries match it, but its page lists only entry
    // 3.
    if (c.filter.size == 0) {
      EXPECT_EQ(static_cast<int64_t>(c.ids.size()), total);
    }
  }
}

// A refused write must leave nothing behind that makes a later write fail
// once another program has written the file (a stale read state ends in
// SQLITE_BUSY_SNAPSHOT, which no waiting cures).
TEST_F(TransactionRepoTest, WritesLandAfterARefusedWriteAndAnotherProgramsWrite) {
  const int64_t kept = Add("expense", 1, 1, "2024-05-01T10:00:00Z");
  sqlite3* other = nullptr;
  // A connection opened directly through SQLite shares nothing with the repository's handle but
  // the file, so it acts like another program.
  ASSERT_EQ(SQLITE_OK, sqlite3_open((dir_.path() / "mavrel.db").c_str(), &other));
  // The two cases take different paths: Create without an account is a single write, while Update
  // runs its statements inside WriteTransaction, which must be rolled back when one fails.
  const std::function<Error()> refused[] = {
      [&] {
        Transaction t{0, "expense", 1, 99, "x", At("2024-05-02T10:00:00Z"), Time{}, Time{}};
        return repo().Create(ctx_, t);
      },
      [&] {
        Transaction t{kept, "expense", 1, 99, "x", At("2024-05-02T10:00:00Z"), Time{}, Time{}};
        return repo().Update(ctx_, t);
      },
  };
  // The order is the point of each round: a refused write, then a write by the other connection,
  // then a Create and an Update that both have to succeed.
  for (const auto& refuse : refused) {
    ASSERT_EQ("constraint failed: FOREIGN KEY constraint failed (787)", Status(refuse()));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(other, "UPDATE categories SET sort_order=sort_order WHERE id=1", nullptr,
                           nullptr, nullptr));
    Add("expense", 2, 1, "2024-05-03T10:00:00Z");
    Transaction moved{kept, "income", 3, 2, "y", At("2024-05-04T10:00:00Z"), Time{}, Time{}};
    EXPECT_EQ("OK", Status(repo().Update(ctx_, moved)));
  }
  sqlite3_close(other);
  // The kept entry plus one Add in each of the two rounds; the refused Create added nothing.
  EXPECT_EQ(3, Count("transactions"));
}

TEST_F(TransactionRepoTest, RowsWrittenByOtherTools) {
  const int64_t id = Add("expense", 1, 1, "2024-05-01T10:00:00Z");
  // Written past the repository: Create stores an empty note as text and drops fractions, so
  // neither the NULL note nor the .5 could come from it. Reading must turn NULL into an empty note
  // and keep the fraction and the odd offset.
  ASSERT_TRUE(db().Exec(
      ctx_,
      "UPDATE transactions SET note=NULL, happened_at='2024-05-01T10:00:00.5-03:30' WHERE id=?",
      {id}));
  auto found = repo().FindById(ctx_, id);
  ASSERT_TRUE(found.has_value() && found->has_value());
  EXPECT_EQ("", (*found)->note);
  EXPECT_EQ("2024-05-01T10:00:00.5-03:30", FormatJson((*found)->happened_at));

  // One unreadable time fails the whole List rather than leaving the row out, because ScanTxnRow
  // passes the parse error on.
  ASSERT_TRUE(db().Exec(ctx_, "UPDATE transactions SET created_at='bad' WHERE id=?", {id}));
  EXPECT_EQ(R"(parsing time "bad": not an RFC 3339 time)", Status(repo().List(ctx_, {}).error()));
}

TEST_F(TransactionRepoTest, CountByCategory) {
  Add("expense", 1, 1, "2024-05-01T10:00:00Z");
  // An income entry in the expense category: the count goes by category alone, so it makes 2.
  Add("income", 1, 1, "2024-05-01T10:00:00Z");
  EXPECT_EQ(2, repo().CountByCategory(ctx_, 1).value());
  EXPECT_EQ(0, repo().CountByCategory(ctx_, 2).value());
  // Closing the store forces a storage error, to show that the prefix is added to the text while
  // Is() still finds the underlying error.
  ASSERT_EQ("OK", Status(store_->Close()));
  const auto closed = repo().CountByCategory(ctx_, 1);
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ("count by category: sql: database is closed", closed.error().Text());
  EXPECT_TRUE(closed.error().Is(db::ErrClosed()));
}

TEST_F(TransactionRepoTest, ForEachVisitsEveryMatchInListOrder) {
  AddMany(1100);
  // Ties across batch boundaries, and a stored text with a fraction.
  ASSERT_TRUE(db().Exec(
      ctx_,
      "UPDATE transactions SET happened_at='2024-01-01T12:00:00Z' WHERE id BETWEEN 300 AND 900"));
  // Times are ordered as text, and '.' sorts before 'Z', so these 51 entries follow the tied ones
  // in the newest-first order although they are half a second later in time.
  ASSERT_TRUE(db().Exec(
      ctx_,
      "UPDATE transactions SET happened_at='2024-01-01T12:00:00.5Z' WHERE id BETWEEN 100 AND 150"));
  Add("income", 1, 2, "2024-01-01T12:00:00Z");  // 1101, not an expense

  std::vector<int64_t> expected;
  // Pages are collected until one comes back empty. A failed List also ends the loop, which the
  // size check after it would catch.
  for (int64_t page = 1;; ++page) {
    auto ids = IDs(Filter("expense", std::nullopt, std::nullopt, std::nullopt, page, 500));
    if (ids.empty()) break;
    expected.insert(expected.end(), ids.begin(), ids.end());
  }
  ASSERT_EQ(1100u, expected.size());

  std::vector<int64_t> seen;
  // The first batch of 500 takes ids 1100 to 901 and then the tied ids 900 to 601, so it ends in
  // the middle of the tie. The second must go on with 600, which works only because the walk
  // compares the id as well as the time: by time alone it would skip the rest of the tie or repeat
  // it.
  EXPECT_EQ("OK", Status(repo().ForEach(ctx_, Filter("expense"), [&](const Transaction& t) {
              seen.push_back(t.id);
              return Error();
            })));
  EXPECT_EQ(expected, seen);

  const Error stop = Error::New("peer gone");
  seen.clear();
  // The visitor's error ends the walk at once and is handed back to the caller, so a fourth entry
  // is never visited.
  EXPECT_TRUE(repo()
                  .ForEach(ctx_, {},
                           [&](const Transaction& t) {
                             seen.push_back(t.id);
                             return seen.size() == 3 ? stop : Error();
                           })
                  .Is(stop));
  EXPECT_EQ(3u, seen.size());
}

TEST_F(TransactionRepoTest, ForEachReleasesTheConnectionWhileVisiting) {
  AddMany(3);
  // The lookup in the other thread gets its own cancellable context, so it can be stopped without
  // cancelling the walk that runs on ctx_.
  const Context guard = Context::WithCancel();
  int visits = 0;
  const Error err = repo().ForEach(ctx_, {}, [&](const Transaction& t) {
    ++visits;
    // The lookup needs a connection while the visitor is still running. Were ForEach to hold on to
    // it, the lookup could not finish until the visitor returned.
    auto other = std::async(std::launch::async, [&] { return repo().FindById(guard, t.id); });
    if (other.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
      // The destructor of a future from std::async waits for its thread, so returning without this
      // cancel could hang the test: the lookup would wait for the walk and the walk for the
      // lookup.
      guard.Cancel();
      return Error::New("connection held while visiting");
    }
    const auto found = other.get();  // a future yields its value once
    return found ? Error() : found.error();
  });
  EXPECT_EQ("OK", Status(err));
  EXPECT_EQ(3, visits);
}

TEST_F(TransactionRepoTest, TotalsOverEveryEntryInTheBounds) {
  AddMany(120);  // expense, amounts 1..120, 2024-01-01 00:01 .. 02:00 UTC
  Add("income", 1000, 1, "2024-01-01T00:30:00Z");
  Add("income", 7, 2, "2023-12-31T23:00:00Z");

  auto all = repo().Totals(ctx_, Bounds(std::nullopt, std::nullopt));
  ASSERT_TRUE(all.has_value()) << all.error().Text();
  EXPECT_EQ(1007, all->income);
  EXPECT_EQ(120 * 121 / 2, all->expense);
  EXPECT_EQ(122, all->count);

  // Both bounds are inclusive: entry 60 falls exactly on 01:00 and counts. That gives 60 expenses
  // adding up to 1830 and the income of 1000, 61 entries in all; the income of 7 lies an hour
  // before the start.
  auto bounded =
      repo().Totals(ctx_, Bounds(At("2024-01-01T00:00:00Z"), At("2024-01-01T01:00:00Z")));
  ASSERT_TRUE(bounded.has_value());
  EXPECT_EQ(1000, bounded->income);
  EXPECT_EQ(60 * 61 / 2, bounded->expense);
  EXPECT_EQ(61, bounded->count);

  // A range without entries gives zeros, not an error.
  auto none = repo().Totals(ctx_, Bounds(At("2030-01-01T00:00:00Z"), std::nullopt));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(0, none->income + none->expense + none->count);
}

TEST_F(TransactionRepoTest, TotalsByCategoryOrderedByNewestEntry) {
  // The new categories get ids 3 and 4, after the two from the fixture.
  ASSERT_TRUE(
      db().Exec(ctx_,
                "INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at) VALUES"
                "('c3','expense',0,'','t','t'),('c4','expense',0,'','t','t')"));
  Add("expense", 10, 1, "2024-05-01T10:00:00Z");  // 1
  Add("income", 20, 3, "2024-05-01T12:00:00Z");   // 2
  Add("expense", 30, 2, "2024-05-01T12:00:00Z");  // 3: ties with 2, larger id
  Add("expense", 40, 1, "2024-05-01T09:00:00Z");  // 4
  Add("expense", 50, 4, "2024-04-01T00:00:00Z");  // 5

  auto rows = repo().TotalsByCategory(ctx_, Bounds(std::nullopt, std::nullopt));
  ASSERT_TRUE(rows.has_value()) << rows.error().Text();
  std::vector<std::tuple<int64_t, int64_t, int64_t>> got;
  for (const auto& r : *rows) got.emplace_back(r.category_id, r.total_amount, r.count);
  // Categories are ranked by their newest entry. Entries 2 and 3 share a time, so category 2 leads
  // with the larger id. Category 1 follows with 10+40 from entries 1 and 4, and category 4 is last
  // although its total is as large, since its only entry is from April.
  const std::vector<std::tuple<int64_t, int64_t, int64_t>> expected = {
      {2, 30, 1}, {3, 20, 1}, {1, 50, 2}, {4, 50, 1}};
  EXPECT_EQ(expected, got);

  // Only entries 1 and 4 lie between midnight and 11:00, and both belong to category 1.
  rows =
      repo().TotalsByCategory(ctx_, Bounds(At("2024-05-01T00:00:00Z"), At("2024-05-01T11:00:00Z")));
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(1u, rows->size());
  EXPECT_EQ(50, (*rows)[0].total_amount);
  rows = repo().TotalsByCategory(ctx_, Bounds(At("2030-01-01T00:00:00Z"), std::nullopt));
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
}

TEST_F(TransactionRepoTest, SumsBeyondTheIntegerRangeAreErrors) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  // Either amount fits on its own; only their sum leaves the 64-bit range. Both entries share a
  // type and a category, so the overall total and the category total overflow alike and must fail
  // rather than wrap around.
  Add("income", kMax, 1, "2024-05-01T10:00:00Z");
  Add("income", 1, 1, "2024-05-01T11:00:00Z");
  EXPECT_EQ("SQL logic error: integer overflow (1)",
            Status(repo().Totals(ctx_, Bounds(std::nullopt, std::nullopt)).error()));
  EXPECT_EQ("SQL logic error: integer overflow (1)",
            Status(repo().TotalsByCategory(ctx_, Bounds(std::nullopt, std::nullopt)).error()));
}

TEST_F(TransactionRepoTest, BatchChangesActOnTheListedIdsOrOnTheFilter) {
  Add("expense", 1, 1, "2024-05-01T12:00:00+08:00", "外卖午饭");          // 1
  Add("expense", 2, 1, "2024-05-02T12:00:00+08:00", "晚饭");              // 2
  Add("income", 3, 2, "2024-05-03T12:00:00+08:00", "工资 外卖午饭补贴");  // 3
  // More ids than one statement takes parameters; most name no entry.
  domain::repository::TransactionSelection listed;
  // Setting the optional list makes the selection go by ids; the search further down leaves it
  // unset and so goes by the filter.
  listed.ids.emplace();
  for (int64_t id = 40000; id >= 1; --id) listed.ids->push_back(id);
  auto counts = repo().CountSelected(ctx_, listed, "expense");
  ASSERT_TRUE(counts) << counts.error().Text();
  EXPECT_EQ(3, counts->entries);
  // Entry 3 is the only income entry, so it alone differs from the type asked about.
  EXPECT_EQ(1, counts->other_type);

  // Id 99 names no entry and is passed over without an error.
  listed.ids = {3, 99};
  const Time at = At("2024-06-01T08:00:00+08:00");
  ASSERT_EQ("OK", Status(repo().SetCategory(ctx_, listed, 1, at)));
  const Transaction moved = repo().FindById(ctx_, 3).value().value();
  EXPECT_EQ(1, moved.category_id);
  EXPECT_EQ(FormatJson(at), FormatJson(moved.updated_at));
  EXPECT_EQ(1, repo().FindById(ctx_, 2).value().value().category_id);

  // A note search long enough to go through the note index, whose rows the
  // delete changes as it goes.
  domain::repository::TransactionSelection searched;
  searched.filter.note_contains = "外卖午饭";
  counts = repo().CountSelected(ctx_, searched, "income");
  ASSERT_TRUE(counts) << counts.error().Text();
  // Entries 1 and 3 contain the text, one at the start of its note and the other in the middle.
  // Entry 1 is the expense and so the one of another type.
  EXPECT_EQ(2, counts->entries);
  EXPECT_EQ(1, counts->other_type);
  ASSERT_EQ("OK", Status(repo().DeleteSelected(ctx_, searched)));
  EXPECT_EQ((std::vector<int64_t>{2}), IDs(TransactionFilter()));
  EXPECT_TRUE(IDs(searched.filter).empty());
  // Naming the table itself as the column makes this a command to the full-text index, not a new
  // row. It fails if the index is inconsistent, for example after a delete that removed entries
  // but left their notes half indexed.
  EXPECT_TRUE(db().Exec(ctx_,
                        "INSERT INTO txn_note_search(txn_note_search) "
                        "VALUES('integrity-check')"));
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
