// Where a deep page of a listing begins, from the derived totals: the
// entries of the end's own day are counted in the rows, then whole days and
// months are stepped over newest first, so a page far down the list starts
// with one seek instead of a walk over every entry before it.
#include <fmt/format.h>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/bucket_range.hpp"
#include "infrastructure/repository/conditions.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::repository::TransactionFilter;

// Buckets of a listing, newest first: (bucket, entries, whether it is a
// month).
constexpr std::string_view kDayEntries =
    "SELECT day AS bucket, entries, 0 AS whole_month FROM txn_day_totals";
constexpr std::string_view kMonthEntries =
    "SELECT month AS bucket, entries, 1 AS whole_month FROM txn_month_totals";
constexpr std::string_view kBucketsNewestFirst =
    "SELECT bucket, SUM(entries), MAX(whole_month) FROM ({}) GROUP BY bucket ORDER BY bucket DESC";
constexpr std::string_view kDaysOfMonthNewestFirst =
    "SELECT day, SUM(entries), 0 FROM txn_day_totals WHERE month=?{} GROUP BY day ORDER BY day "
    "DESC";
constexpr std::string_view kCountRows = "SELECT COUNT(*) FROM transactions";

// A day or a month and how many matching entries it holds.
struct Bucket {
  std::string key;
  int64_t entries = 0;
  int64_t whole_month = 0;
};

Result<std::vector<Bucket>> ReadBuckets(db::Database& db, const Context& ctx,
                                        const std::string& sql,
                                        const std::vector<db::Value>& args) {
  return db::ReadAll(db.Query(ctx, sql, args), [](db::RowScanner& row) -> Result<Bucket> {
    Bucket b;
    if (Error err = row.Scan(b.key, b.entries, b.whole_month)) return Fail(err);
    return b;
  });
}

// The whole days and months of `range` that hold matching entries.
Result<std::vector<Bucket>> BucketsNewestFirst(db::Database& db, const Context& ctx,
                                               const BucketRange& range, const Conditions& keys) {
  Source buckets;
  for (Conditions days : range.DayBuckets()) {
    days.Append(keys);
    buckets.Union(kDayEntries, days);
  }
  Conditions months = range.MonthBuckets();
  months.Append(keys);
  buckets.Union(kMonthEntries, months);
  return ReadBuckets(db, ctx, fmt::format(kBucketsNewestFirst, buckets.sql), buckets.args);
}

// The days of `month` that hold matching entries.
Result<std::vector<Bucket>> DaysNewestFirst(db::Database& db, const Context& ctx,
                                            const std::string& month, const Conditions& keys) {
  std::vector<db::Value> args{month};
  args.insert(args.end(), keys.args.begin(), keys.args.end());
  return ReadBuckets(db, ctx, fmt::format(kDaysOfMonthNewestFirst, keys.And()), args);
}

}  // namespace

Result<std::optional<TransactionRepo::PageStart>> TransactionRepo::FindPageStart(
    const Context& ctx, const TransactionFilter& filter, int64_t offset) const {
  using Found = std::optional<PageStart>;
  if (HasRowOnlyConditions(filter)) return Found();
  const auto range = BucketRange::Of(StoredStart(filter), StoredEnd(filter));
  if (!range) return Found();
  const Conditions keys = KeyConditions(filter);
  const auto land = [](const std::string& day, int64_t skipped) -> Found {
    auto below = BucketRange::AfterDay(day);
    if (!below) return std::nullopt;
    return PageStart{std::move(*below), skipped};
  };

  int64_t seen = 0;
  if (auto end_day = range->EndDayRows()) {
    end_day->Append(keys);
    if (Error err = db_.QueryRow(ctx, std::string(kCountRows) + end_day->Where(), end_day->args)
                        .Scan(seen)) {
      return Fail(err);
    }
    if (offset < seen) return Found();
  }
  auto buckets = BucketsNewestFirst(db_, ctx, *range, keys);
  if (!buckets) return Fail(buckets.error());
  for (const Bucket& bucket : *buckets) {
    if (offset >= seen + bucket.entries) {
      seen += bucket.entries;
      continue;
    }
    if (!bucket.whole_month) return land(bucket.key, seen);
    auto days = DaysNewestFirst(db_, ctx, bucket.key, keys);
    if (!days) return Fail(days.error());
    for (const Bucket& day : *days) {
      if (offset < seen + day.entries) return land(day.key, seen);
      seen += day.entries;
    }
    return Found();
  }
  if (const auto start = StoredStart(filter)) return land(start->substr(0, 10), seen);
  return Found();
}

}  // namespace mavrel::infrastructure::repository
