#include "infrastructure/repository/transaction_repo_impl.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/conditions.hpp"
#include "infrastructure/repository/insert_statements.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// The account comes from the entry's side row: one seek per row returned.
constexpr std::string_view kSelectTxns =
    "SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at, "
    "(SELECT account_id FROM entry_accounts WHERE transaction_id=transactions.id) FROM "
    "transactions";
constexpr std::string_view kNewestFirst = " ORDER BY happened_at DESC, id DESC";
// The same order from a sort of the matching rows rather than a walk of
// idx_txn_happened, for matches too rare for the walk to meet a page soon.
constexpr std::string_view kMatchesNewestFirst = " ORDER BY +happened_at DESC, id DESC";
constexpr std::string_view kLimitOffset = " LIMIT {} OFFSET {}";
constexpr std::string_view kFindTxn =
    "SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at, "
    "(SELECT account_id FROM entry_accounts WHERE transaction_id=transactions.id) "
    "FROM transactions WHERE id=?";
constexpr std::string_view kUpdateTxn =
    "UPDATE transactions SET type=?, amount=?, category_id=?, note=?, happened_at=?, updated_at=? "
    "WHERE id=?";
// After the entry's INSERT: its side row. Two statements in one transaction
// rather than one script: each stays prepared on the connection.
constexpr std::string_view kInsertEntryAccount =
    "INSERT INTO entry_accounts(transaction_id, account_id) VALUES(?, ?)";
// After the entry's UPDATE, in its transaction: a side row of another
// account goes (parameters: id, account or NULL), the account's is written
// (id, account, account).
constexpr std::string_view kDropOtherAccount =
    "DELETE FROM entry_accounts WHERE transaction_id=? AND account_id IS NOT ?";
constexpr std::string_view kSetEntryAccount =
    "INSERT INTO entry_accounts(transaction_id, account_id) SELECT ?, ? WHERE ? IS NOT NULL "
    "ON CONFLICT DO NOTHING";
constexpr std::string_view kAccountExists = "SELECT EXISTS(SELECT 1 FROM accounts WHERE id=?)";
constexpr std::string_view kDeleteTxn = "DELETE FROM transactions WHERE id=?";
constexpr std::string_view kCountByCategory =
    "SELECT COUNT(*) FROM transactions WHERE category_id=?";
// Continues a newest-first walk after the row (happened_at, id) seen last;
// the first term lets the happened_at index seek.
constexpr std::string_view kAfterRow = "happened_at<=? AND (happened_at<? OR id<?)";
constexpr int64_t kDefaultSize = 50;
constexpr int64_t kMaxSize = 500;
constexpr int64_t kBatch = 500;
// From this offset on, the derived counts say where a page begins: stepping
// over the rows before it would cost about a microsecond each.
constexpr int64_t kDeepOffset = 1000;
// A filter on the note or the amount walks the newest-first index when its
// matches are at least this many times the rows up to the page's end.
constexpr int64_t kWalkShare = 8;
// Index steps of a walk that cost about as much as one row lookup.
constexpr double kStepsPerLookup = 10;

using domain::entity::FormatStored;
using domain::entity::ParseRfc3339;
using domain::entity::Transaction;
using domain::repository::TransactionFilter;
using domain::repository::TransactionPage;

// ScanTxn that also hands back the stored happened_at text.
Result<Transaction> ScanTxnRow(db::RowScanner& row, std::string* happened_text) {
  Transaction t;
  std::optional<std::string> note;
  std::string created_at;
  std::string updated_at;
  if (Error err = row.Scan(t.id, t.type, t.amount, t.category_id, note, *happened_text, created_at,
                           updated_at, t.account_id)) {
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

// Reads the nine entry columns (id, type, amount, category_id, note,
// happened_at, created_at, updated_at, account) of the scanner's current row. A NULL
// note reads as empty; the times keep the offset they were written with.
Result<Transaction> ScanTxn(db::RowScanner& row) {
  std::string happened;
  return ScanTxnRow(row, &happened);
}

// A failed write of `txn` that broke a foreign key: its account is missing,
// or else its category.
Error MissingReference(db::Database& db, const Context& ctx, const Transaction& txn,
                       const Error& err) {
  if (!err.Is(db::ErrForeignKey())) return err;
  int64_t account_exists = 1;
  if (txn.account_id) {
    if (Error read = db.QueryRow(ctx, kAccountExists, {*txn.account_id}).Scan(account_exists)) {
      return read;
    }
  }
  return Error::Wrap(account_exists ? domain::repository::ErrCategoryMissing()
                                    : domain::repository::ErrAccountMissing(),
                     err.Text());
}

}  // namespace

Result<int64_t> TransactionRepo::CountByCategory(const Context& ctx, int64_t category_id) const {
  int64_t n = 0;
  if (Error err = db_.QueryRow(ctx, kCountByCategory, {category_id}).Scan(n)) {
    return Fail(Error::Wrap(err, "count by category: " + err.Text()));
  }
  return n;
}

Error TransactionRepo::Create(const Context& ctx, Transaction& txn) const {
  std::vector<db::Value> args{txn.type,
                              txn.amount,
                              txn.category_id,
                              txn.note,
                              FormatStored(txn.happened_at),
                              FormatStored(txn.created_at),
                              FormatStored(txn.updated_at)};
  if (!txn.account_id) {
    auto id = db_.Write(ctx, kInsertTxn, args);
    if (!id) return MissingReference(db_, ctx, txn, id.error());
    txn.id = *id;
    return {};
  }
  int64_t id = 0;
  Error err = db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    auto inserted = db_.Write(tx, kInsertTxn, args);
    if (!inserted) return inserted.error();
    id = *inserted;
    auto side = db_.Write(tx, kInsertEntryAccount, {id, *txn.account_id});
    return side ? Error() : side.error();
  });
  if (err) return MissingReference(db_, ctx, txn, err);
  txn.id = id;
  return {};
}

Error TransactionRepo::Delete(const Context& ctx, int64_t id) const {
  auto done = db_.Write(ctx, kDeleteTxn, {id});
  return done ? Error() : done.error();
}

Result<std::optional<Transaction>> TransactionRepo::FindById(const Context& ctx, int64_t id) const {
  return db::ReadOptional(db_.QueryRow(ctx, kFindTxn, {id}), ScanTxn);
}

Result<TransactionPage> TransactionRepo::List(const Context& ctx,
                                              const TransactionFilter& filter) const {
  TransactionPage page;
  auto total = CountMatching(ctx, filter);
  if (!total) return Fail(total.error());
  page.total = *total;
  const int64_t size = filter.size <= 0 ? kDefaultSize : std::min(filter.size, kMaxSize);
  const int64_t number = filter.page <= 0 ? 1 : filter.page;
  int64_t offset = 0;
  // An offset past the 64-bit range lies past every row.
  if (__builtin_mul_overflow(number - 1, size, &offset) || offset >= page.total) return page;
  // Walking idx_txn_happened meets about (offset + size) / total of the
  // walked entries on the way; with few matches, sorting them is cheaper.
  bool few = HasRowOnlyConditions(filter) && page.total < kWalkShare * (offset + size);
  NoteIndexUse use = NoteIndexUse::kTestRows;
  if (!few && UsesNoteIndex(filter)) {
    // The note index hands over the matches: sorting them costs a row
    // lookup each, the walk an index step per entry of the range it passes.
    TransactionFilter range = filter;
    range.note_contains.clear();
    range.min_amount.reset();
    range.max_amount.reset();
    auto range_total = CountMatching(ctx, range);
    if (!range_total) return Fail(range_total.error());
    const double walked = static_cast<double>(offset + size) * static_cast<double>(*range_total) /
                          static_cast<double>(page.total);
    few = walked > kStepsPerLookup * static_cast<double>(page.total);
    // Gathering the matches from the index costs about as much per match as
    // reading one note does per row walked.
    if (!few && walked < static_cast<double>(page.total)) use = NoteIndexUse::kNone;
  }
  if (few) use = NoteIndexUse::kFindRows;
  Conditions cond = FilterConditions(filter, "", use);
  if (offset >= kDeepOffset) {
    auto start = FindPageStart(ctx, filter, offset);
    if (!start) return Fail(start.error());
    if (*start) {
      cond.Add("happened_at<?", (*start)->below);
      offset -= (*start)->skipped;
    }
  }
  const std::string_view order = few ? kMatchesNewestFirst : kNewestFirst;
  auto items = db::ReadAll(db_.Query(ctx,
                                     std::string(kSelectTxns) + cond.Where() + std::string(order) +
                                         fmt::format(kLimitOffset, size, offset),
                                     cond.args),
                           ScanTxn);
  if (!items) return Fail(items.error());
  page.items = std::move(*items);
  return page;
}

Error TransactionRepo::Update(const Context& ctx, const Transaction& txn) const {
  const db::Value account = db::NullableInt(txn.account_id);
  Error err = db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    auto done = db_.Write(tx, kUpdateTxn,
                          {txn.type, txn.amount, txn.category_id, txn.note,
                           FormatStored(txn.happened_at), FormatStored(txn.updated_at), txn.id});
    if (done) done = db_.Write(tx, kDropOtherAccount, {txn.id, account});
    if (done) done = db_.Write(tx, kSetEntryAccount, {txn.id, account, account});
    return done ? Error() : done.error();
  });
  return err ? MissingReference(db_, ctx, txn, err) : Error();
}

Error TransactionRepo::ForEach(const Context& ctx, const TransactionFilter& filter,
                               const std::function<Error(const Transaction&)>& visit) const {
  // Each batch walks on from the last row seen, so the note index only tests rows.
  const Conditions base = FilterConditions(filter, "", NoteIndexUse::kTestRows);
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
    auto batch =
        db::ReadAll(db_.Query(ctx, std::string(kSelectTxns) + cond.Where() + batch_tail, cond.args),
                    [&](db::RowScanner& row) { return ScanTxnRow(row, &last_happened); });
    if (!batch) return batch.error();
    for (const Transaction& txn : *batch) {
      if (Error err = visit(txn)) return err;
    }
    if (static_cast<int64_t>(batch->size()) < kBatch) return {};
    last.emplace(std::move(last_happened), batch->back().id);
  }
}

}  // namespace mavrel::infrastructure::repository
