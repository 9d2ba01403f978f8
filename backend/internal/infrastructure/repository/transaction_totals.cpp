// The aggregate reads of TransactionRepo: totals, totals per category and
// per month and the count behind a listing (where a deep page begins is in
// page_start.cpp). They
// read the derived totals (txn_month_totals, txn_day_totals) for whole days
// and months and the rows only for the bounds' own days; a filter on the
// amount or the note, which the totals do not hold, reads the rows.
#include <fmt/format.h>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/value.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/bucket_range.hpp"
#include "infrastructure/repository/conditions.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::repository::CategoryTotal;
using domain::repository::MonthTotal;
using domain::repository::TransactionFilter;
using domain::repository::TypeTotals;

// Sources of rows (bucket, category_id, type, amount, entries): the bucket
// is the day or month the row stands for.
constexpr std::string_view kRowSource =
    "SELECT substr(happened_at, 1, 10) AS bucket, category_id, type, amount, 1 AS entries "
    "FROM transactions";
constexpr std::string_view kDaySource =
    "SELECT day AS bucket, category_id, type, amount, entries FROM txn_day_totals";
constexpr std::string_view kMonthSource =
    "SELECT month AS bucket, category_id, type, amount, entries FROM txn_month_totals";
constexpr std::string_view kAllTimeSource =
    "SELECT '' AS bucket, category_id, type, amount, entries FROM txn_totals";

constexpr std::string_view kTotals =
    "SELECT COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), "
    "COALESCE(SUM(entries), 0) FROM ({})";
constexpr std::string_view kCount = "SELECT COALESCE(SUM(entries), 0) FROM ({})";
constexpr std::string_view kMonthly =
    "SELECT substr(bucket, 1, 7) AS month, "
    "COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), "
    "COALESCE(SUM(entries), 0) FROM ({}) GROUP BY month ORDER BY month";
// Per category id, ordered by each category's newest entry: the newest
// happened_at text, then the largest id at that text. From the totals, each
// category's newest entry is one seek in idx_txn_category_happened ({0}: the
// range and the filter on "t").
constexpr std::string_view kByCategoryFromTotals =
    "SELECT category_id, amount, entries FROM (SELECT g.category_id, g.amount, g.entries, "
    "(SELECT t.happened_at FROM transactions AS t WHERE t.category_id=g.category_id{0} "
    "ORDER BY t.happened_at DESC, t.id DESC LIMIT 1) AS newest_at, "
    "(SELECT t.id FROM transactions AS t WHERE t.category_id=g.category_id{0} "
    "ORDER BY t.happened_at DESC, t.id DESC LIMIT 1) AS newest_id "
    "FROM (SELECT category_id, SUM(amount) AS amount, SUM(entries) AS entries FROM ({1}) "
    "GROUP BY category_id) AS g) ORDER BY newest_at DESC, newest_id DESC";
// The same for all time and every type, ordered by the newest entries kept
// per category ({}: the conditions on the totals).
constexpr std::string_view kByCategoryAllTime =
    "SELECT g.category_id, g.amount, g.entries FROM (SELECT category_id, SUM(amount) AS amount, "
    "SUM(entries) AS entries FROM txn_totals{} GROUP BY category_id) AS g "
    "LEFT JOIN txn_category_newest AS n USING (category_id) ORDER BY n.happened_at DESC, n.id DESC";
// The same over the rows, which give each category's newest text as they
// are summed ({0}: the rows' conditions; {1}: the filter on "t").
constexpr std::string_view kByCategoryFromRows =
    "SELECT g.category_id, g.amount, g.entries FROM (SELECT category_id, SUM(amount) AS amount, "
    "COUNT(*) AS entries, MAX(happened_at) AS newest FROM transactions{0} GROUP BY category_id) "
    "AS g ORDER BY g.newest DESC, (SELECT MAX(t.id) FROM transactions AS t "
    "WHERE t.happened_at=g.newest AND t.category_id=g.category_id{1}) DESC";

constexpr std::string_view kCountAccountEntries =
    "SELECT COALESCE((SELECT entries FROM account_counts WHERE account_id=?), 0)";
constexpr std::string_view kCountNoteMatches =
    "SELECT COUNT(*) FROM txn_note_search WHERE txn_note_search MATCH ?";

Source RowSource(const TransactionFilter& filter) {
  Source source;
  source.Union(kRowSource, FilterConditions(filter));
  return source;
}

// The smallest text of the start's month and day, the largest of the end's
// month and day: one seek each in the happened_at index. An absent bound's
// span is empty, which gives NULL.
constexpr std::string_view kEdgeTexts =
    "SELECT (SELECT MIN(happened_at) FROM transactions WHERE happened_at>=? AND happened_at<?), "
    "(SELECT MIN(happened_at) FROM transactions WHERE happened_at>=? AND happened_at<?), "
    "(SELECT MAX(happened_at) FROM transactions WHERE happened_at>=? AND happened_at<?), "
    "(SELECT MAX(happened_at) FROM transactions WHERE happened_at>=? AND happened_at<?)";

// The range told what its bounds' months and days hold; on an error it
// reads those from the rows, as it would without being told.
void ReadEdgeTexts(db::Database& db, const Context& ctx, BucketRange& range) {
  std::vector<db::Value> args;
  for (const auto& span :
       {range.StartMonth(), range.StartDay(), range.EndMonth(), range.EndDay()}) {
    args.emplace_back(span ? span->from : "");
    args.emplace_back(span ? span->below : "");
  }
  BucketRange::EdgeTexts texts;
  if (db.QueryRow(ctx, kEdgeTexts, args)
          .Scan(texts.start_month_min, texts.start_day_min, texts.end_month_max,
                texts.end_day_max)) {
    return;
  }
  range.UseEdgeTexts(texts);
}

bool IsAllTime(const TransactionFilter& filter) {
  return !filter.start && !filter.end && !HasRowOnlyConditions(filter);
}

// nullopt when the filter needs the rows or the range cannot be split. The
// rows of a source stand for days or months when `by_month`; else a source
// of all time may be one row per category and type.
std::optional<Source> TotalsSource(db::Database& db, const Context& ctx,
                                   const TransactionFilter& filter, bool by_month = false) {
  if (HasRowOnlyConditions(filter)) return std::nullopt;
  const Conditions keys = KeyConditions(filter);
  Source source;
  if (IsAllTime(filter) && !by_month) {
    source.Union(kAllTimeSource, keys);
    return source;
  }
  auto range = BucketRange::Of(StoredStart(filter), StoredEnd(filter));
  if (!range) return std::nullopt;
  ReadEdgeTexts(db, ctx, *range);
  for (auto edge : {range->StartDayRows(), range->EndDayRows()}) {
    if (!edge) continue;
    edge->Append(keys);
    source.Union(kRowSource, *edge);
  }
  for (Conditions days : range->DayBuckets()) {
    days.Append(keys);
    source.Union(kDaySource, days);
  }
  Conditions months = range->MonthBuckets();
  months.Append(keys);
  source.Union(kMonthSource, months);
  return source;
}

// A derived total that went past the 64-bit range was stored as a REAL: it
// reads as no integer, or SUM over the totals overflows where the rows, in
// their own order, may not. Either way the rows decide, exactly as they
// would without the totals (SUM's "integer overflow" included).
bool NeedsTheRows(const Error& err) {
  return err.Is(db::ErrIntegerOverflow()) || err.Is(db::ErrScan());
}

std::vector<db::Value> Concat(std::initializer_list<const std::vector<db::Value>*> lists) {
  std::vector<db::Value> all;
  for (const auto* list : lists) all.insert(all.end(), list->begin(), list->end());
  return all;
}

Result<CategoryTotal> ScanCategoryTotal(db::RowScanner& row) {
  CategoryTotal t;
  if (Error err = row.Scan(t.category_id, t.total_amount, t.count)) return Fail(err);
  return t;
}

Result<MonthTotal> ScanMonthTotal(db::RowScanner& row) {
  MonthTotal t;
  if (Error err = row.Scan(t.month, t.income, t.expense, t.count)) return Fail(err);
  return t;
}

}  // namespace

Result<TypeTotals> TransactionRepo::Totals(const Context& ctx,
                                           const TransactionFilter& filter) const {
  const auto read = [&](const Source& source) -> Result<TypeTotals> {
    TypeTotals totals;
    if (Error err = db_.QueryRow(ctx, fmt::format(kTotals, source.sql), source.args)
                        .Scan(totals.income, totals.expense, totals.count)) {
      return Fail(err);
    }
    return totals;
  };
  if (const auto derived = TotalsSource(db_, ctx, filter)) {
    auto totals = read(*derived);
    if (totals || !NeedsTheRows(totals.error())) return totals;
  }
  return read(RowSource(filter));
}

Result<int64_t> TransactionRepo::CountMatching(const Context& ctx,
                                               const TransactionFilter& filter) const {
  const bool no_key_or_range =
      filter.type.empty() && !filter.category_id && !filter.start && !filter.end;
  // An account alone: the count the triggers keep.
  if (filter.account_id && no_key_or_range && !filter.min_amount && !filter.max_amount &&
      filter.note_contains.empty()) {
    int64_t count = 0;
    if (Error err = db_.QueryRow(ctx, kCountAccountEntries, {*filter.account_id}).Scan(count)) {
      return Fail(err);
    }
    return count;
  }
  // A search of the note alone is counted in the note index, without a row.
  if (NoteIndexDecides(filter) && no_key_or_range && !filter.account_id && !filter.min_amount &&
      !filter.max_amount) {
    int64_t count = 0;
    if (Error err = db_.QueryRow(ctx, kCountNoteMatches, {NoteMatchQuery(filter)}).Scan(count)) {
      return Fail(err);
    }
    return count;
  }
  const auto derived = TotalsSource(db_, ctx, filter);
  const Source source = derived ? *derived : RowSource(filter);
  int64_t count = 0;
  if (Error err = db_.QueryRow(ctx, fmt::format(kCount, source.sql), source.args).Scan(count)) {
    return Fail(err);
  }
  return count;
}

Result<std::vector<CategoryTotal>> TransactionRepo::TotalsByCategory(
    const Context& ctx, const TransactionFilter& filter) const {
  const auto read = [&](const std::string& sql,
                        const std::vector<db::Value>& args) -> Result<std::vector<CategoryTotal>> {
    return db::ReadAll(db_.Query(ctx, sql, args), ScanCategoryTotal);
  };
  if (IsAllTime(filter) && filter.type.empty()) {
    const Conditions keys = KeyConditions(filter);
    auto list = read(fmt::format(kByCategoryAllTime, keys.Where()), keys.args);
    if (list || !NeedsTheRows(list.error())) return list;
  } else if (const auto derived = TotalsSource(db_, ctx, filter)) {
    const Conditions newest = FilterConditions(filter, "t.");
    auto list = read(fmt::format(kByCategoryFromTotals, newest.And(), derived->sql),
                     Concat({&newest.args, &newest.args, &derived->args}));
    if (list || !NeedsTheRows(list.error())) return list;
  }
  const Conditions rows = FilterConditions(filter);
  Conditions same_entry = KeyConditions(filter, "t.");
  same_entry.Append(RowOnlyConditions(filter, "t."));
  return read(fmt::format(kByCategoryFromRows, rows.Where(), same_entry.And()),
              Concat({&rows.args, &same_entry.args}));
}

Result<std::vector<MonthTotal>> TransactionRepo::MonthlyTotals(
    const Context& ctx, const TransactionFilter& filter) const {
  const auto read = [&](const Source& source) -> Result<std::vector<MonthTotal>> {
    return db::ReadAll(db_.Query(ctx, fmt::format(kMonthly, source.sql), source.args),
                       ScanMonthTotal);
  };
  if (const auto derived = TotalsSource(db_, ctx, filter, /*by_month=*/true)) {
    auto list = read(*derived);
    if (list || !NeedsTheRows(list.error())) return list;
  }
  return read(RowSource(filter));
}

}  // namespace mavrel::infrastructure::repository
