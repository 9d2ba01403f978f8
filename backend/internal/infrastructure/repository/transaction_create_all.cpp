#include <algorithm>
#include <string>

#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/insert_statements.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::entity::FormatStored;
using domain::entity::Transaction;

constexpr std::string_view kInsertEntryAccountsInto =
    "INSERT INTO entry_accounts(transaction_id, account_id) VALUES";
constexpr std::string_view kEntryAccountValues = "(?,?)";
// Entries go in by this many per statement: the note index that the
// triggers keep flushes its pending terms into a new segment at every
// statement that writes it (a statement inside a transaction opens a
// savepoint, which flushes them too), so one row per statement would make
// it build and merge one small segment per entry. The same texts come back
// for every full batch, so their prepared statements are kept.
constexpr size_t kRowsPerInsert = 200;

// `values` repeated `rows` times after `into`, joined by commas.
std::string ManyRows(std::string_view into, std::string_view values, size_t rows) {
  std::string sql(into);
  sql.reserve(into.size() + rows * (values.size() + 1));
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0) sql += ',';
    sql += values;
  }
  return sql;
}

// A foreign key refused by the INSERT of `what`: the reference it names is
// missing.
Error Refused(const Error& err, const Error& missing) {
  return err.Is(db::ErrForeignKey()) ? Error::Wrap(missing, err.Text()) : err;
}

// Inserts `rows` with one statement and sets their ids, then their accounts.
Error InsertRows(db::Database& db, const Context& tx, std::span<Transaction> rows) {
  std::vector<db::Value> args;
  args.reserve(rows.size() * 7);
  for (const Transaction& t : rows) {
    args.insert(args.end(), {t.type, t.amount, t.category_id, t.note, FormatStored(t.happened_at),
                             FormatStored(t.created_at), FormatStored(t.updated_at)});
  }
  auto last = db.Exec(tx, ManyRows(kInsertTxnInto, kTxnValues, rows.size()), args);
  if (!last) return Refused(last.error(), domain::repository::ErrCategoryMissing());
  // The rows of one statement take consecutive ids (AUTOINCREMENT, and the
  // writer is alone while it holds the lock).
  std::vector<db::Value> accounts;
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].id = *last - static_cast<int64_t>(rows.size() - 1 - i);
    if (rows[i].account_id) accounts.insert(accounts.end(), {rows[i].id, *rows[i].account_id});
  }
  if (accounts.empty()) return {};
  auto linked = db.Exec(
      tx, ManyRows(kInsertEntryAccountsInto, kEntryAccountValues, accounts.size() / 2), accounts);
  return linked ? Error() : Refused(linked.error(), domain::repository::ErrAccountMissing());
}

}  // namespace

Error TransactionRepo::CreateAll(const Context& ctx, std::span<Transaction> txns) const {
  return db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    for (size_t begin = 0; begin < txns.size(); begin += kRowsPerInsert) {
      const size_t rows = std::min(kRowsPerInsert, txns.size() - begin);
      if (Error err = InsertRows(db_, tx, txns.subspan(begin, rows))) return err;
    }
    return {};
  });
}

}  // namespace mavrel::infrastructure::repository
