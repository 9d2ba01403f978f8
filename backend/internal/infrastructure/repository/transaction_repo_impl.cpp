#include "infrastructure/repository/transaction_repo_impl.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::repository {
namespace {

constexpr std::string_view kSelectTxns =
    "SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at FROM "
    "transactions";
constexpr std::string_view kCountTxns = "SELECT COUNT(*) FROM transactions";
constexpr std::string_view kNewestFirst = " ORDER BY happened_at DESC, id DESC";
constexpr std::string_view kLimitOffset = " LIMIT {} OFFSET {}";
constexpr std::string_view kFindTxn =
    "SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at "
    "FROM transactions WHERE id=?";
constexpr std::string_view kInsertTxn =
    "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
    "VALUES(?,?,?,?,?,?,?)";
constexpr std::string_view kUpdateTxn =
    "UPDATE transactions SET type=?, amount=?, category_id=?, note=?, happened_at=?, updated_at=? "
    "WHERE id=?";
constexpr std::string_view kDeleteTxn = "DELETE FROM transactions WHERE id=?";
constexpr std::string_view kCountByCategory =
    "SELECT COUNT(*) FROM transactions WHERE category_id=?";
// Continues a newest-first walk after the row (happened_at, id) seen last;
// the first term lets the happened_at index seek.
constexpr std::string_view kAfterRow = "happened_at<=? AND (happened_at<? OR id<?)";
// The aggregates read every entry of their range. Through idx_txn_happened
// each entry costs a random row lookup, which for a range of years is about
// ten times slower than reading the table in order, and for one month no
// faster; so their bounds are written "+happened_at" (the unary plus keeps
// the planner off the index and changes no comparison: every value is TEXT)
// and the grouping "+category_id" (off idx_txn_category, for the same reason).
constexpr std::string_view kScanHappenedAt = "+happened_at";
constexpr std::string_view kTotals =
    "SELECT COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
    "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), COUNT(*) FROM transactions";
// Per category id, ordered by each category's newest entry: the newest
// happened_at text, then the largest id among the entries at that text
// (looked up through idx_txn_happened).
constexpr std::string_view kTotalsByCategory =
    "SELECT g.category_id, g.total, g.n FROM (SELECT category_id, SUM(amount) AS total, COUNT(*) "
    "AS n, "
    "MAX(happened_at) AS newest FROM transactions{} GROUP BY +category_id) AS g "
    "ORDER BY g.newest DESC, (SELECT MAX(t.id) FROM transactions AS t "
    "WHERE t.happened_at=g.newest AND +t.category_id=g.category_id) DESC";

constexpr int64_t kDefaultSize = 50;
constexpr int64_t kMaxSize = 500;
constexpr int64_t kBatch = 500;

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::FormatStored;
using domain::entity::ParseRfc3339;
using domain::entity::Time;
using domain::entity::Transaction;
using domain::repository::CategoryTotal;
using domain::repository::TransactionFilter;
using domain::repository::TransactionPage;
using domain::repository::TypeTotals;

// The conditions of a listing and their parameters, in the fixed order.
struct Conditions {
  std::vector<std::string> terms;
  std::vector<db::Value> args;

  void Add(std::string_view term, db::Value arg) {
    terms.emplace_back(term);
    args.push_back(std::move(arg));
  }
  // Empty without conditions, else " WHERE " and the terms joined by " AND ".
  std::string Where() const {
    return terms.empty() ? "" : " WHERE " + fmt::format("{}", fmt::join(terms, " AND "));
  }
};

// The happened_at bounds as stored time text, on `column` (the column's name
// or kScanHappenedAt).
Conditions BoundsConditions(const std::optional<Time>& start, const std::optional<Time>& end,
                            std::string_view column = "happened_at") {
  Conditions c;
  if (start) c.Add(fmt::format("{}>=?", column), FormatStored(*start));
  if (end) c.Add(fmt::format("{}<=?", column), FormatStored(*end));
  return c;
}

Conditions FilterConditions(const TransactionFilter& filter) {
  Conditions c;
  if (!filter.type.empty()) c.Add("type=?", filter.type);
  if (filter.category_id) c.Add("category_id=?", *filter.category_id);
  Conditions bounds = BoundsConditions(filter.start, filter.end);
  for (size_t i = 0; i < bounds.terms.size(); ++i)
    c.Add(bounds.terms[i], std::move(bounds.args[i]));
  return c;
}

// ScanTxn that also hands back the stored happened_at text.
Result<Transaction> ScanTxnRow(db::RowScanner& row, std::string* happened_text) {
  Transaction t;
  std::optional<std::string> note;
  std::string created_at;
  std::string updated_at;
  if (Error err = row.Scan(t.id, t.type, t.amount, t.category_id, note, *happened_text, created_at,
                           updated_at)) {
    return Fail(err);
  }
  if (note) t.note = std::move(*note);
  for (auto [text, field] :
       {std::pair{happened_text, &t.happened_at}, std::pair{&created_at, &t.created_at},
        std::pair{&updated_at, &t.updated_at}}) {
    auto parsed = ParseRfc3339(*text);
    if (!parsed) return Fail(parsed.error());
    *field = *parsed;
  }
  return t;
}

// Reads every row of `rows` with ScanTxnRow; `last_happened` gets the text
// of the last row.
Result<std::vector<Transaction>> ReadTxns(db::Rows& rows, std::string* last_happened) {
  std::vector<Transaction> list;
  std::string happened;
  while (rows.Next()) {
    auto txn = ScanTxnRow(rows, &happened);
    if (!txn) return Fail(txn.error());
    list.push_back(std::move(*txn));
  }
  if (Error err = rows.IterationError()) return Fail(err);
  if (last_happened != nullptr) *last_happened = std::move(happened);
  return list;
}

}  // namespace

Result<Transaction> ScanTxn(db::RowScanner& row) {
  std::string happened;
  return ScanTxnRow(row, &happened);
}

Result<int64_t> TransactionRepo::CountByCategory(const Context& ctx, int64_t category_id) const {
  int64_t n = 0;
  if (Error err = db_.QueryRow(ctx, kCountByCategory, {category_id}).Scan(n)) {
    return Fail(Error::Wrap(err, "count by category: " + err.Text()));
  }
  return n;
}

Error TransactionRepo::Create(const Context& ctx, Transaction& txn) const {
  auto id =
      db_.Exec(ctx, kInsertTxn,
               {txn.type, txn.amount, txn.category_id, txn.note, FormatStored(txn.happened_at),
                FormatStored(txn.created_at), FormatStored(txn.updated_at)});
  if (!id) {
    if (id.error().Is(db::ErrForeignKey())) {
      return base::Error::Wrap(domain::repository::ErrCategoryMissing(), id.error().Text());
    }
    return id.error();
  }
  txn.id = *id;
  return {};
}

Error TransactionRepo::Delete(const Context& ctx, int64_t id) const {
  auto done = db_.Exec(ctx, kDeleteTxn, {id});
  return done ? Error() : done.error();
}

Result<std::optional<Transaction>> TransactionRepo::FindById(const Context& ctx, int64_t id) const {
  db::Row row = db_.QueryRow(ctx, kFindTxn, {id});
  auto txn = ScanTxn(row);
  if (!txn) {
    if (txn.error().Is(db::ErrNoRows())) return std::nullopt;
    return Fail(txn.error());
  }
  return std::optional<Transaction>(std::move(*txn));
}

Result<TransactionPage> TransactionRepo::List(const Context& ctx,
                                              const TransactionFilter& filter) const {
  const Conditions cond = FilterConditions(filter);
  const std::string where = cond.Where();
  TransactionPage page;
  if (Error err = db_.QueryRow(ctx, std::string(kCountTxns) + where, cond.args).Scan(page.total)) {
    return Fail(err);
  }
  const int64_t size = filter.size <= 0 ? kDefaultSize : std::min(filter.size, kMaxSize);
  const int64_t number = filter.page <= 0 ? 1 : filter.page;
  int64_t offset = 0;
  // An offset past the 64-bit range lies past every row.
  if (__builtin_mul_overflow(number - 1, size, &offset)) return page;
  auto rows = db_.Query(ctx,
                        std::string(kSelectTxns) + where + std::string(kNewestFirst) +
                            fmt::format(kLimitOffset, size, offset),
                        cond.args);
  if (!rows) return Fail(rows.error());
  auto items = ReadTxns(*rows, nullptr);
  if (!items) return Fail(items.error());
  page.items = std::move(*items);
  return page;
}

Error TransactionRepo::Update(const Context& ctx, const Transaction& txn) const {
  auto done = db_.Exec(ctx, kUpdateTxn,
                       {txn.type, txn.amount, txn.category_id, txn.note,
                        FormatStored(txn.happened_at), FormatStored(txn.updated_at), txn.id});
  return done ? Error() : done.error();
}

Error TransactionRepo::ForEach(const Context& ctx, const TransactionFilter& filter,
                               const std::function<Error(const Transaction&)>& visit) const {
  const Conditions base = FilterConditions(filter);
  const std::string batch_tail = std::string(kNewestFirst) + fmt::format(" LIMIT {}", kBatch);
  std::optional<std::pair<std::string, int64_t>> last;  // happened_at text and id of the last row
  for (;;) {
    Conditions cond = base;
    if (last) {
      cond.terms.emplace_back(kAfterRow);
      cond.args.insert(cond.args.end(), {last->first, last->first, last->second});
    }
    std::string last_happened;
    // The rows are read to the end, which releases the connection, before
    // any of them is visited.
    auto rows = db_.Query(ctx, std::string(kSelectTxns) + cond.Where() + batch_tail, cond.args);
    if (!rows) return rows.error();
    auto batch = ReadTxns(*rows, &last_happened);
    if (!batch) return batch.error();
    for (const Transaction& txn : *batch) {
      if (Error err = visit(txn)) return err;
    }
    if (static_cast<int64_t>(batch->size()) < kBatch) return {};
    last.emplace(std::move(last_happened), batch->back().id);
  }
}

Result<TypeTotals> TransactionRepo::Totals(const Context& ctx, const std::optional<Time>& start,
                                           const std::optional<Time>& end) const {
  const Conditions cond = BoundsConditions(start, end, kScanHappenedAt);
  TypeTotals totals;
  if (Error err = db_.QueryRow(ctx, std::string(kTotals) + cond.Where(), cond.args)
                      .Scan(totals.income, totals.expense, totals.count)) {
    return Fail(err);
  }
  return totals;
}

Result<std::vector<CategoryTotal>> TransactionRepo::TotalsByCategory(
    const Context& ctx, const std::optional<Time>& start, const std::optional<Time>& end) const {
  const Conditions cond = BoundsConditions(start, end, kScanHappenedAt);
  auto rows = db_.Query(ctx, fmt::format(kTotalsByCategory, cond.Where()), cond.args);
  if (!rows) return Fail(rows.error());
  std::vector<CategoryTotal> list;
  while (rows->Next()) {
    CategoryTotal row;
    if (Error err = rows->Scan(row.category_id, row.total_amount, row.count)) return Fail(err);
    list.push_back(row);
  }
  if (Error err = rows->IterationError()) return Fail(err);
  return list;
}

}  // namespace mavrel::infrastructure::repository
