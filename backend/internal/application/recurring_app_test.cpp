/*
 * Tests the recurring rules against a real store, with a clock the tests can move. The fixture
 * builds the repositories, the catch-up and the app on one database, sets the zone to Shanghai and
 * stops the clock at noon on 1 March 2024. The tests save rules through the app, move the clock
 * and run the catch-up again, then compare the rows in the tables, read as text by Lines, with
 * dates counted by hand. Many expected values therefore depend on that starting day and on 2024
 * being a leap year.
 */
#include "application/recurring_app.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "application/errors.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "infrastructure/repository/account_repo_impl.hpp"
#include "infrastructure/repository/recurring_repo_impl.hpp"
#include "infrastructure/repository/test_support.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::application {
namespace {

using domain::entity::CalendarDate;
using infrastructure::repository::testing::At;

// The system's zone rules with a "now" the test moves.
class MovableClock final : public domain::Clock {
 public:
  domain::entity::Time now;
  // Only the seconds of `now` count. The offset is worked out anew from the local zone, so a test
  // may give the time in whatever offset it likes.
  domain::entity::Time Now() const override {
    return {now.unix_seconds, 0, zone_.LocalOffsetAt(now.unix_seconds)};
  }
  int32_t LocalOffsetAt(int64_t unix_seconds) const override {
    return zone_.LocalOffsetAt(unix_seconds);
  }
  std::optional<int64_t> LocalToUnix(const base::CivilTime& wall) const override {
    return zone_.LocalToUnix(wall);
  }
  // Adds days of 86400 seconds, which keeps the time of day only where no clock change falls in
  // between, as in Shanghai in 2024.
  void AddDays(int days) { now.unix_seconds += days * 86400; }

 private:
  infrastructure::clock::SystemClock zone_;
};

CalendarDate D(std::string_view text) { return domain::entity::ParseCalendarDate(text).value(); }

class RecurringAppTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    // SQLite then does not wait for the disk after a write, which makes the tests faster and
    // matters only if the machine goes down.
    ASSERT_TRUE(store_->DB().Exec(ctx_, "pragma synchronous(0)").has_value());
    // The order matters: the catch-up takes the rules repository, and the app takes both.
    rules_.emplace(store_->DB());
    catch_up_.emplace(*rules_, *txns_, *writes_, clock_);
    accounts_.emplace(store_->DB());
    app_.emplace(*rules_, *cats_, *accounts_, *txns_, *writes_, *catch_up_, clock_);
    clock_.now = At("2024-03-01T12:00:00+08:00");
    rent_ = AddCategory("房租", "expense");
    salary_ = AddCategory("工资", "income");
  }

  int64_t AddCategory(std::string name, std::string type) {
    domain::entity::Category c;
    c.name = std::move(name);
    c.type = std::move(type);
    // Create returns an Error, so false means success; it also fills in the id returned below.
    EXPECT_FALSE(cats_->Create(ctx_, c));
    return c.id;
  }

  // A valid expense of 1500 fen a day from `start`, in automatic mode. Tests change single fields
  // of it, so it must stay valid by itself.
  dto::RecurringInput Daily(std::string start) {
    dto::RecurringInput in;
    in.type = "expense";
    in.amount = 1500;
    in.category_id = rent_;
    in.start_date = std::move(start);
    in.unit = "day";
    return in;
  }

  // The rows of a query, one line each, columns joined by blanks.
  std::string Lines(const std::string& sql) {
    std::string out;
    auto rows = store_->DB().Query(ctx_, sql);
    EXPECT_TRUE(rows);
    std::optional<std::string> a, b;
    while (rows->Next()) {
      // Two columns are read, so a query passed here selects exactly two; an SQL null is printed
      // as NULL.
      EXPECT_FALSE(rows->Scan(a, b));
      out += a.value_or("NULL") + " " + b.value_or("NULL") + "\n";
    }
    return out;
  }

  // Declared before the clock, so the zone is already set when the clock is built.
  platform::ScopedLocalZone zone_{"Asia/Shanghai"};
  MovableClock clock_;
  // Optional because they need the store, which is there only once the base SetUp has run.
  std::optional<infrastructure::repository::RecurringRepo> rules_;
  std::optional<RecurringCatchUp> catch_up_;
  std::optional<infrastructure::repository::AccountRepo> accounts_;
  std::optional<RecurringApp> app_;
  int64_t rent_ = 0;
  int64_t salary_ = 0;
};

// Covers the central promise: a date is written once, however often the catch-up runs and however
// long the program was closed.
TEST_F(RecurringAppTest, EveryMissedDateIsWrittenOnceAtItsOwnDateWhateverTheRestarts) {
  // Created 59 days back: today makes 60.
  auto saved = app_->Create(ctx_, Daily("2024-01-02"));
  ASSERT_TRUE(saved) << saved.error().Text();
  // 30 days from 2 to 31 January, 29 in February and 1 March make 60.
  EXPECT_EQ(60, saved->written);
  EXPECT_EQ("60 60\n", Lines("SELECT (SELECT COUNT(*) FROM transactions), "
                             "(SELECT COUNT(DISTINCT happened_at) FROM transactions)"));
  EXPECT_EQ("2024-01-02T09:00:00+08:00 2024-03-01T09:00:00+08:00\n",
            Lines("SELECT MIN(happened_at), MAX(happened_at) FROM transactions"));

  // Later checks on the same day find nothing due.
  auto again = catch_up_->CatchUpAll(ctx_);
  ASSERT_TRUE(again);
  EXPECT_EQ(0, again->done.written);

  // Three days closed: exactly those three, then nothing.
  clock_.AddDays(3);
  auto later = catch_up_->CatchUpAll(ctx_);
  ASSERT_TRUE(later);
  EXPECT_EQ(3, later->done.written);
  EXPECT_EQ(0, catch_up_->CatchUpAll(ctx_)->done.written);
  // Counts the entries beside the written occurrences that point to an existing entry; equal
  // numbers mean that no entry lacks its record.
  EXPECT_EQ("63 63\n", Lines("SELECT (SELECT COUNT(*) FROM transactions), "
                             "(SELECT COUNT(*) FROM recurring_occurrences WHERE state = 'written' "
                             "AND txn_id IN (SELECT id FROM transactions))"));

  // A deleted entry is not written again; a deleted rule keeps its entries.
  ASSERT_TRUE(store_->DB().Exec(ctx_,
                                "DELETE FROM transactions WHERE happened_at LIKE "
                                "'2024-02-10%'"));
  // The occurrence of 10 February still says written, so the missing entry is not made again. That
  // leaves 62 of the 63.
  EXPECT_EQ(0, catch_up_->CatchUpAll(ctx_)->done.written);
  EXPECT_FALSE(app_->Delete(ctx_, saved->rule.id));
  EXPECT_EQ(62, Count("transactions"));
  EXPECT_EQ(0, Count("recurring_occurrences"));
}

// Each rule is caught up as a whole or not at all, and a failure in one does not hold back the
// other.
TEST_F(RecurringAppTest, ARuleCutShortWritesNothingAndTheNextCatchUpWritesItAll) {
  // From 25 February to 1 March is 6 dates, so the two rules begin with 12 entries.
  dto::RecurringInput in = Daily("2024-02-25");
  ASSERT_TRUE(app_->Create(ctx_, in));
  in.note = "第二条";
  ASSERT_TRUE(app_->Create(ctx_, in));
  clock_.AddDays(10);
  // The second rule's fifth new date fails midway, as a crash would cut it.
  ASSERT_TRUE(store_->DB().Exec(
      ctx_,
      "CREATE TRIGGER cut BEFORE INSERT ON transactions WHEN NEW.note = '第二条' AND "
      "NEW.happened_at LIKE '2024-03-06%' BEGIN SELECT RAISE(ABORT, 'cut'); END;"));
  auto cut = catch_up_->CatchUpAll(ctx_);
  ASSERT_TRUE(cut);
  // These are the first rule's 2 to 11 March. The second had got through 2 to 5 March before the
  // trigger fired, and those four are undone with it.
  EXPECT_EQ(10, cut->done.written);
  ASSERT_EQ(1u, cut->failures.size());
  // The second rule's latest date is back at 1 March, which is where the next catch-up takes up
  // again.
  EXPECT_EQ("2 2024-03-01\n1 2024-03-11\n",
            Lines("SELECT rule_id, MAX(date) FROM recurring_occurrences GROUP BY rule_id "
                  "ORDER BY rule_id DESC"));

  ASSERT_TRUE(store_->DB().Exec(ctx_, "DROP TRIGGER cut"));
  EXPECT_EQ(10, catch_up_->CatchUpAll(ctx_)->done.written);
  // Two notes and 32 entries, 16 for each rule: the 6 first dates and the 10 later ones.
  EXPECT_EQ("2 16\n", Lines("SELECT COUNT(DISTINCT note), COUNT(*) / 2 FROM transactions"));
}

// Entries a rule writes must reach the account tables as well as the entry table: two expenses of
// 1500 fen add up to -3000.
TEST_F(RecurringAppTest, EntriesOfARuleOnAnAccountMoveItsBalance) {
  domain::entity::Account card;
  card.name = "信用卡";
  card.kind = domain::entity::AccountKind::kCredit;
  ASSERT_FALSE(accounts_->Create(ctx_, card));
  auto in = Daily("2024-02-29");  // two dates: the 29th and today
  in.account_id = card.id;
  auto saved = app_->Create(ctx_, in);
  ASSERT_TRUE(saved) << saved.error().Text();
  EXPECT_EQ(2, saved->written);
  EXPECT_EQ(fmt::format("{} 2\n", card.id),
            Lines("SELECT account_id, COUNT(*) FROM entry_accounts GROUP BY 1"));
  EXPECT_EQ(fmt::format("{} -3000\n", card.id),
            Lines("SELECT account_id, SUM(amount) FROM account_month_totals GROUP BY 1"));
}

// In confirm mode saving a rule writes no entry; its due dates wait, and each accepts one
// decision, to write or to skip.
TEST_F(RecurringAppTest, ConfirmModeHoldsDatesUntilEachIsDecidedOnce) {
  dto::RecurringInput in = Daily("2024-02-28");
  in.mode = "confirm";
  in.every = 2;  // 28 Feb, 1 Mar
  auto saved = app_->Create(ctx_, in);
  ASSERT_TRUE(saved);
  EXPECT_EQ(0, saved->written);
  EXPECT_EQ(0, Count("transactions"));
  auto pending = app_->Pending(ctx_);
  ASSERT_TRUE(pending);
  ASSERT_EQ(2u, pending->size());
  EXPECT_EQ(D("2024-02-28"), (*pending)[0].date);

  const int64_t id = saved->rule.id;
  // The amount given replaces the rule's 1500, while the entry keeps the time of its own date
  // rather than of the confirmation.
  auto confirmed = app_->Confirm(ctx_, id, D("2024-02-28"), 1234);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(1234, confirmed->amount);
  EXPECT_EQ(At("2024-02-28T09:00:00+08:00"), confirmed->happened_at);
  EXPECT_FALSE(app_->Skip(ctx_, id, D("2024-03-01")));

  struct Case {
    std::optional<int64_t> amount;
    const char* date;
    const base::Error& want;
  };
  // The dates stand for one confirmed, one skipped and one the rule never had. The last case names
  // a decided date with a zero amount and expects the amount error, as that check comes first.
  const Case refused[] = {
      {std::nullopt, "2024-02-28", ErrOccurrenceDecided()},
      {std::nullopt, "2024-03-01", ErrOccurrenceDecided()},
      {std::nullopt, "2024-02-29", ErrOccurrenceNotFound()},  // not a date of the rule
      {0, "2024-02-28", ErrAmountInvalid()},
  };
  for (const Case& c : refused) {
    auto again = app_->Confirm(ctx_, id, D(c.date), c.amount);
    ASSERT_FALSE(again) << c.date;
    EXPECT_TRUE(again.error().Is(c.want)) << c.date << " " << again.error().Text();
  }
  EXPECT_TRUE(app_->Skip(ctx_, id, D("2024-02-28")).Is(ErrOccurrenceDecided()));
  // Only the confirmed date made an entry; the skipped one and the refused attempts added nothing.
  EXPECT_EQ(1, Count("transactions"));
  EXPECT_TRUE(app_->Pending(ctx_)->empty());
}

// Each case spoils one field of a valid input and expects the exact message, so a change of
// wording must be made here too.
TEST_F(RecurringAppTest, RulesAreRefusedOnTheirCategoryAccountAndFields) {
  struct Case {
    std::function<void(dto::RecurringInput&)> change;
    std::string want;
  };
  const Case cases[] = {
      {[](auto& in) { in.category_id = 999; }, "分类不存在: 999"},
      {[this](auto& in) { in.category_id = salary_; }, "分类类型与记账类型不符"},
      {[](auto& in) { in.account_id = 7; }, "账户不存在: 7"},
      {[](auto& in) { in.unit = "fortnight"; }, "周期单位必须为 day、week、month 或 year"},
      {[](auto& in) { in.every = 367; }, "间隔必须为 1–366 之间的整数"},
      {[](auto& in) { in.every = 0; }, "间隔必须为 1–366 之间的整数"},
      {[](auto& in) { in.start_date = "2024-02-30"; }, "开始日期必须为 YYYY-MM-DD 格式的有效日期"},
      {[](auto& in) { in.start_date = "1899-12-31"; }, "日期必须在 1900 年到 2100 年之间"},
      {[](auto& in) { in.end_date = "2024-02-01"; }, "结束日期不能早于开始日期"},
      {[](auto& in) { in.count = 0; }, "次数必须为正整数"},
      {[](auto& in) { in.mode = "manual"; }, "模式必须为 auto 或 confirm"},
      {[](auto& in) { in.time = "24:00"; }, "时间必须为 HH:MM 格式"},
      {[](auto& in) { in.amount = 0; }, "金额必须为正整数(分)"},
      {[](auto& in) { in.type = "transfer"; }, "流水类型必须为 income/expense"},
  };
  for (const Case& c : cases) {
    dto::RecurringInput in = Daily("2024-02-02");
    c.change(in);
    auto saved = app_->Create(ctx_, in);
    ASSERT_FALSE(saved) << c.want;
    EXPECT_EQ(c.want, saved.error().Text());
  }
  // No refused request has left a rule or an entry behind.
  EXPECT_EQ(0, Count("recurring_rules"));
  EXPECT_EQ(0, Count("transactions"));
}

// Checks the order of the dates, the link from a date to its rule, and that dates already written
// are left out.
TEST_F(RecurringAppTest, UpcomingListsTheUndecidedDatesOfTheComingDays) {
  dto::RecurringInput in = Daily("2024-01-31");
  in.unit = "month";
  ASSERT_TRUE(app_->Create(ctx_, in));  // 31 Jan and 29 Feb written
  in.start_date = "2024-03-04";
  in.unit = "week";
  in.count = 2;
  ASSERT_TRUE(app_->Create(ctx_, in));
  // Forty days from 1 March reach 10 April, so the monthly rule shows 31 March but not 30 April.
  auto upcoming = app_->Upcoming(ctx_, 40);
  ASSERT_TRUE(upcoming);
  std::string dates;
  for (const auto& due : upcoming->dates) {
    dates += domain::entity::FormatCalendarDate(due.date) + "/" +
             std::to_string(upcoming->rules[due.rule].id) + " ";
  }
  // The weekly rule was saved second but comes first by date. The monthly rule returns to the 31st
  // after the 29 February it had to settle for.
  EXPECT_EQ("2024-03-04/2 2024-03-11/2 2024-03-31/1 ", dates);
  // The values just outside the accepted 1 to 400.
  for (const int64_t days : {0, 401}) {
    EXPECT_TRUE(app_->Upcoming(ctx_, days).error().Is(ErrUpcomingDays())) << days;
  }
}

// Germany moved its clocks forward on 31 March 2024, between the two weekly dates. Both entries
// must say 08:30, with the offset going from +01:00 to +02:00.
TEST_F(RecurringAppTest, EntriesKeepTheLocalTimeOfDayAcrossAChangeToSummerTime) {
  // Takes the place of the fixture's Shanghai zone until the test ends.
  const platform::ScopedLocalZone berlin("Europe/Berlin");
  clock_.now = At("2024-04-01T12:00:00+02:00");
  dto::RecurringInput in = Daily("2024-03-24");
  in.unit = "week";
  in.time = "08:30";
  ASSERT_TRUE(app_->Create(ctx_, in));
  // The constant NULL only fills the second column that Lines reads.
  EXPECT_EQ("2024-03-24T08:30:00+01:00 NULL\n2024-03-31T08:30:00+02:00 NULL\n",
            Lines("SELECT happened_at, NULL FROM transactions ORDER BY id"));
}
}  // namespace
}  // namespace mavrel::application
