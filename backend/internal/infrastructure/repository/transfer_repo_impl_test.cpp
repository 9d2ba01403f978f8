/*
 * Checks that the pages and totals List gives for an account equal those of a simple OR query over
 * the same rows. The rows are written and changed by raw SQL, past the repository, and the full
 * comparison runs again after each change. Plain works out the expected page, and
 * ExpectEveryPageAsPlainSql walks the combinations of account, bounds, size and page.
 */
#include "infrastructure/repository/transfer_repo_impl.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/repository/test_support.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::FormatStored;
using domain::repository::TransferFilter;
using testing::At;

// 40 transfers among three accounts as another program may write them:
// many at the same time (the larger id comes first), some from an account
// to itself; a fourth account has none.
constexpr std::string_view kRows = R"(
INSERT INTO accounts(id, name, kind, created_at, updated_at)
  VALUES (1, '现金', 'cash', 'x', 'x'), (2, '银行卡', 'bank', 'x', 'x'),
         (3, '信用卡', 'credit', 'x', 'x'), (4, '存折', 'other', 'x', 'x');
WITH RECURSIVE n(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM n WHERE v < 40)
INSERT INTO transfers(from_account_id, to_account_id, amount, happened_at, created_at, updated_at)
  SELECT 1 + v % 3, 1 + (v + v / 7) % 3, v,
         '2024-0' || (1 + v % 3) || '-1' || (v % 4) || 'T08:00:00+08:00',
         '2024-04-01T08:00:00Z', '2024-04-01T08:00:00Z' FROM n;
)";

// Changes of another program: the listing follows each.
constexpr const char* kChanges[] = {
    "DELETE FROM transfers WHERE id % 5 = 0",
    "UPDATE transfers SET to_account_id = from_account_id WHERE id % 7 = 1",
    "UPDATE transfers SET from_account_id = 4 WHERE id % 6 = 2",
};

class TransferRepoTest : public testing::RepositoryFixture {
 protected:
  // The ids and total of one page as plain SQL over the rows gives them.
  std::pair<std::vector<int64_t>, int64_t> Plain(const TransferFilter& f) {
    // The account must be set, as it is read unchecked. The OR finds a transfer to itself once,
    // which is what the listing has to match.
    std::string where = fmt::format("(from_account_id={0} OR to_account_id={0})", *f.account_id);
    if (f.start) where += fmt::format(" AND happened_at>='{}'", FormatStored(*f.start));
    if (f.end) where += fmt::format(" AND happened_at<='{}'", FormatStored(*f.end));
    int64_t total = 0;
    EXPECT_FALSE(
        store_->DB().QueryRow(ctx_, "SELECT COUNT(*) FROM transfers WHERE " + where).Scan(total));
    // Size and page go in as given, whereas List limits them, so the two agree only for sizes from
    // 1 to 500 and pages from 1.
    auto rows = store_->DB().Query(
        ctx_, fmt::format("SELECT id FROM transfers WHERE {} ORDER BY happened_at DESC, id DESC "
                          "LIMIT {} OFFSET {}",
                          where, f.size, (f.page - 1) * f.size));
    std::vector<int64_t> ids;
    while (rows && rows->Next()) {
      int64_t id = 0;
      EXPECT_FALSE(rows->Scan(id));
      ids.push_back(id);
    }
    return {ids, total};
  }

  // Every account, with and without bounds, page after page.
  void ExpectEveryPageAsPlainSql(const std::string& stage) {
    const TransferRepo repo(store_->DB());
    const std::optional<domain::entity::Time> none;
    const std::pair<std::optional<domain::entity::Time>, std::optional<domain::entity::Time>>
        bounds[] = {{none, none},
                    {At("2024-02-11T08:00:00+08:00"), none},
                    {none, At("2024-02-12T08:00:00+08:00")},
                    {At("2024-01-12T00:00:00+08:00"), At("2024-03-11T08:00:00+08:00")}};
    // One call compares 4 accounts, 4 pairs of bounds, 3 sizes and 6 pages, 288 listings in all.
    // Several bounds fall exactly on times found in kRows, so an exclusive comparison would show
    // up.
    for (int64_t account = 1; account <= 4; ++account) {
      for (const auto& [start, end] : bounds) {
        // The rows share 12 different times, 3 or 4 rows each, so small pages can break inside a
        // group and test the order by id. With size 50, page 2 already lies past the 40 rows and
        // must be empty with the total still right.
        for (const int64_t size : {3, 7, 50}) {
          for (int64_t page = 1; page <= 6; ++page) {
            TransferFilter f{account, start, end, page, size};
            auto listed = repo.List(ctx_, f);
            // A failed listing ends this helper only; the test itself goes on to its next step.
            ASSERT_TRUE(listed) << listed.error().Text();
            std::vector<int64_t> ids;
            for (const auto& t : listed->items) ids.push_back(t.id);
            const auto [want_ids, want_total] = Plain(f);
            const std::string where =
                fmt::format("{}: account {} page {} size {} bounds {}/{}", stage, account, page,
                            size, start.has_value(), end.has_value());
            EXPECT_EQ(want_ids, ids) << where;
            EXPECT_EQ(want_total, listed->total) << where;
          }
        }
      }
    }
  }
};

TEST_F(TransferRepoTest, AnAccountsPagesAreThoseOfPlainSqlWhoeverWrote) {
  // The rows with v from 1 to 6 and from 21 to 27 go from an account to itself, because v / 7 is
  // then 0 or 3 and adds nothing modulo 3.
  ASSERT_TRUE(store_->DB().Exec(ctx_, std::string(kRows)));
  ExpectEveryPageAsPlainSql("as written");
  // The changes build on each other. Id 8 becomes a transfer to itself in the second and stops
  // being one in the third, which also gives account 4 its first transfers. The count List reads
  // for an account without bounds has to follow all of this.
  for (const char* change : kChanges) {
    ASSERT_TRUE(store_->DB().Exec(ctx_, change)) << change;
    ExpectEveryPageAsPlainSql(change);
  }
}

}  // namespace
}  // namespace mavrel::infrastructure::repository
