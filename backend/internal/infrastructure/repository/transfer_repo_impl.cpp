/*
 * Keeps transfers between accounts in SQL and lists them page by page. The single-record
 * statements, the write fields and the row reader are gathered in one table that the constructor
 * hands to the base repository, while listing is done here. A listing first counts the matches,
 * then settles size and offset, and reads rows only when the page starts inside the list. When the
 * filter names an account, the rows are picked from its two sides separately instead of with one
 * OR condition.
 */
#include "infrastructure/repository/transfer_repo_impl.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/conditions.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// A macro, because adjacent string literals join at compile time and string_view constants do not.
// The column order must match the Scan call in ScanTransfer. The fee is 0 when the transfer has no
// fee entry or the entry is not found.
#define MAVREL_SELECT_TRANSFERS                                                                 \
  "SELECT id, from_account_id, to_account_id, amount, fee_transaction_id, "                     \
  "COALESCE((SELECT t.amount FROM transactions AS t WHERE t.id=fee_transaction_id), 0), note, " \
  "happened_at, created_at, updated_at FROM transfers"

constexpr std::string_view kSelectTransfers = MAVREL_SELECT_TRANSFERS;
constexpr std::string_view kFindTransfer = MAVREL_SELECT_TRANSFERS " WHERE id=?";

#undef MAVREL_SELECT_TRANSFERS

// The first six placeholders take TransferFields in order; the created and updated times must
// follow them.
constexpr std::string_view kInsertTransfer =
    "INSERT INTO transfers(from_account_id, to_account_id, amount, fee_transaction_id, note, "
    "happened_at, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?)";
// After the six fields come the updated time and the id. The created time is not among the columns
// set, so an update keeps it.
constexpr std::string_view kUpdateTransfer =
    "UPDATE transfers SET from_account_id=?, to_account_id=?, amount=?, fee_transaction_id=?, "
    "note=?, happened_at=?, updated_at=? WHERE id=?";
constexpr std::string_view kDeleteTransfer = "DELETE FROM transfers WHERE id=?";
constexpr std::string_view kCountTransfers = "SELECT COUNT(*) FROM transfers";
// Reads a ready count instead of counting rows; an account without a row there gives 0. The count
// must take a transfer to itself once, as kAccountSides lists it, or total and pages would
// disagree.
constexpr std::string_view kCountOfAccount =
    "SELECT COALESCE((SELECT transfers FROM account_counts WHERE account_id=?), 0)";
// The id settles the order of transfers at the same time; without it, neighbouring pages could
// repeat or skip rows.
constexpr std::string_view kPage = " ORDER BY happened_at DESC, id DESC LIMIT {} OFFSET {}";
// An account's transfers out, then in (a transfer to itself is found once,
// as out): each side read newest first from its own index, only as far as
// the page reaches ({0}: the time conditions; {1}: the rows a side gives).
constexpr std::string_view kAccountSides =
    " WHERE id IN ("
    "SELECT id FROM (SELECT id FROM transfers WHERE from_account_id=?{0}"
    " ORDER BY happened_at DESC, id DESC LIMIT {1})"
    " UNION ALL SELECT id FROM (SELECT id FROM transfers WHERE to_account_id=?"
    " AND from_account_id<>?{0} ORDER BY happened_at DESC, id DESC LIMIT {1}))";
constexpr int64_t kDefaultTransferPage = 50;
constexpr int64_t kMaxTransferPage = 500;

using domain::entity::FormatStored;
using domain::entity::Transfer;
using domain::repository::TransferFilter;
using domain::repository::TransferPage;

Result<Transfer> ScanTransfer(db::RowScanner& row) {
  Transfer t;
  std::optional<std::string> note;
  std::string happened_at, created_at, updated_at;
  if (Error err = row.Scan(t.id, t.from_account_id, t.to_account_id, t.amount, t.fee_transaction_id,
                           t.fee, note, happened_at, created_at, updated_at)) {
    return Fail(err);
  }
  // A NULL note leaves the entity's default in place.
  if (note) t.note = std::move(*note);
  // Times are stored as text; one that does not parse fails the whole row.
  for (auto [text, field] :
       {std::pair{&happened_at, &t.happened_at}, std::pair{&created_at, &t.created_at},
        std::pair{&updated_at, &t.updated_at}}) {
    auto parsed = domain::entity::ParseRfc3339(*text);
    if (!parsed) return Fail(parsed.error());
    *field = *parsed;
  }
  return t;
}

// The fields every write of a transfer sets, in the order of its columns.
std::vector<db::Value> TransferFields(const Transfer& transfer) {
  return {transfer.from_account_id,
          transfer.to_account_id,
          transfer.amount,
          db::NullableInt(transfer.fee_transaction_id),
          transfer.note,
          FormatStored(transfer.happened_at)};
}

constexpr RecordTable<Transfer> kTransferTable{.insert = kInsertTransfer,
                                               .update = kUpdateTransfer,
                                               .remove = kDeleteTransfer,
                                               .find = kFindTransfer,
                                               .fields = TransferFields,
                                               .read = ScanTransfer};

// Both bounds are inclusive and compared in the same stored form that TransferFields writes.
Conditions TimeConditions(const TransferFilter& filter) {
  Conditions c;
  if (filter.start) c.Add("happened_at>=?", FormatStored(*filter.start));
  if (filter.end) c.Add("happened_at<=?", FormatStored(*filter.end));
  return c;
}

// Serves the count only. The OR matches a transfer to itself once, and the account is added twice
// because each question mark takes its own argument, ahead of those of the times.
Conditions TransferConditions(const TransferFilter& filter) {
  Conditions c;
  if (filter.account_id) {
    c.terms.emplace_back("(from_account_id=? OR to_account_id=?)");
    c.args.insert(c.args.end(), {*filter.account_id, *filter.account_id});
  }
  c.Append(TimeConditions(filter));
  return c;
}

// The condition and arguments that pick the rows of a page ending `reach`
// rows down the list.
std::pair<std::string, std::vector<db::Value>> PageRows(const TransferFilter& filter,
                                                        int64_t reach) {
  // Without an account, the ORDER BY and LIMIT that List appends are enough to cut the page.
  if (!filter.account_id) {
    const Conditions c = TimeConditions(filter);
    return {c.Where(), c.args};
  }
  const Conditions time = TimeConditions(filter);
  const int64_t account = *filter.account_id;
  // Arguments follow the question marks of kAccountSides: for account 7 with both bounds they are
  // 7, start, end, 7, 7, start, end.
  std::vector<db::Value> args{account};
  args.insert(args.end(), time.args.begin(), time.args.end());
  args.insert(args.end(), {account, account});
  args.insert(args.end(), time.args.begin(), time.args.end());
  // Each side must give `reach` rows, since the whole page may come from one side. For page 3 of
  // size 20, each gives up to 60 ids, and the outer query sorts them, skips 40 and takes 20.
  return {fmt::format(kAccountSides, time.And(), reach), std::move(args)};
}

Result<int64_t> CountTransfers(db::Database& db, const Context& ctx, const TransferFilter& filter) {
  int64_t total = 0;
  Error err;
  // The ready count knows no times, so any bound means counting the rows.
  if (filter.account_id && !filter.start && !filter.end) {
    err = db.QueryRow(ctx, kCountOfAccount, {*filter.account_id}).Scan(total);
  } else {
    const Conditions cond = TransferConditions(filter);
    err = db.QueryRow(ctx, std::string(kCountTransfers) + cond.Where(), cond.args).Scan(total);
  }
  if (err) return Fail(err);
  return total;
}

}  // namespace

TransferRepo::TransferRepo(db::Database& db) : RecordRepo(db, kTransferTable) {}

Result<TransferPage> TransferRepo::List(const Context& ctx, const TransferFilter& filter) const {
  TransferPage page;
  auto total = CountTransfers(db_, ctx, filter);
  if (!total) return Fail(total.error());
  page.total = *total;
  const int64_t size =
      filter.size <= 0 ? kDefaultTransferPage : std::min(filter.size, kMaxTransferPage);
  const int64_t number = filter.page <= 0 ? 1 : filter.page;
  int64_t offset = 0;
  // A page past the end, or one whose offset overflows, keeps the total and has no items. With 45
  // matches and size 20, page 3 starts at 40 and is read, while page 4 starts at 60 and is not.
  // This also keeps offset + size below at most total + 499.
  if (__builtin_mul_overflow(number - 1, size, &offset) || offset >= page.total) return page;
  const auto [where, args] = PageRows(filter, offset + size);
  // The order is asked for again out here because ids picked by IN carry none.
  auto items = db::ReadAll(
      db_.Query(ctx, std::string(kSelectTransfers) + where + fmt::format(kPage, size, offset),
                args),
      ScanTransfer);
  if (!items) return Fail(items.error());
  page.items = std::move(*items);
  return page;
}

}  // namespace mavrel::infrastructure::repository
