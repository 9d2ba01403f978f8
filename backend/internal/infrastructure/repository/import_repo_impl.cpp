#include "infrastructure/repository/import_repo_impl.hpp"

#include <optional>

#include "domain/entity/time.hpp"
#include "infrastructure/db/batch_statement.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/insert_statements.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Both served by idx_txn_happened. An entry is the same as a stored one by
// Sameness::kStoredTime when its stored time text is equal; by kWallClock
// when the stored text begins with its wall clock ("YYYY-MM-DDTHH:MM:SS",
// then a fraction or the offset, all below "~").
constexpr std::string_view kFindStored =
    "SELECT 1 FROM transactions WHERE happened_at=? AND type=? AND amount=? AND "
    "COALESCE(note,'')=? LIMIT 1";
constexpr std::string_view kFindWallClock =
    "SELECT 1 FROM transactions WHERE happened_at>=? AND happened_at<?||'~' AND type=? AND "
    "amount=? AND category_id=? AND COALESCE(note,'')=? LIMIT 1";
constexpr size_t kWallClockChars = 19;
// What the file said of each entry, beside it: many rows per statement too.
constexpr std::string_view kInsertOriginInto =
    "INSERT INTO import_origins(txn_id,layout,counterparty,item,payment,order_no,bill_category) "
    "VALUES";
constexpr std::string_view kOriginValues = "(?,?,?,?,?,?,?)";
// The account a rule booked an entry on; an account gone since the rule was
// made books it on none.
constexpr std::string_view kInsertImportedEntryAccount =
    "INSERT INTO entry_accounts(transaction_id, account_id) "
    "SELECT ?1, ?2 WHERE EXISTS (SELECT 1 FROM accounts WHERE id = ?2)";
// Entries go in by this many per statement: the note index that the
// triggers keep flushes its pending terms at the end of every statement,
// so one row per statement would make it build and merge one small segment
// per entry.
constexpr size_t kImportRowsPerInsert = 200;

using db::BatchStatement;
using domain::entity::FormatStored;
using domain::repository::ImportEntry;
using domain::repository::Sameness;

Error InsertCategories(sqlite3* handle, std::vector<domain::entity::Category>& categories) {
  BatchStatement insert(handle, kInsertCategory);
  for (auto& c : categories) {
    insert.Text(1, c.name).Text(2, c.type);
    if (c.parent_id) {
      insert.Int(3, *c.parent_id);
    } else {
      insert.Null(3);
    }
    insert.Int(4, c.sort_order)
        .Text(5, c.icon)
        .Text(6, FormatStored(c.created_at))
        .Text(7, FormatStored(c.updated_at));
    if (auto err = insert.Step()) return err;
    c.id = insert.LastInsertId();
  }
  return {};
}

// Inserts `entries` with `insert`, a statement of exactly as many rows, and
// sets their ids.
Error InsertEntries(BatchStatement& insert, const std::vector<domain::entity::Category>& categories,
                    std::span<ImportEntry* const> entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    ImportEntry& e = *entries[i];
    if (e.new_category) e.txn.category_id = categories[*e.new_category].id;
    const auto& t = e.txn;
    const int at = static_cast<int>(i * 7);
    insert.Text(at + 1, t.type)
        .Int(at + 2, t.amount)
        .Int(at + 3, t.category_id)
        .Text(at + 4, t.note)
        .Text(at + 5, FormatStored(t.happened_at))
        .Text(at + 6, FormatStored(t.created_at))
        .Text(at + 7, FormatStored(t.updated_at));
  }
  if (auto err = insert.Step()) return err;
  // The rows of one statement take consecutive ids (AUTOINCREMENT, and this
  // connection is the only writer while it holds the lock).
  const int64_t last = insert.LastInsertId();
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i]->txn.id = last - static_cast<int64_t>(entries.size() - 1 - i);
  }
  return {};
}

// Inserts the origins of `entries`, whose ids are set, with `insert`, a
// statement of exactly as many rows.
Error InsertOrigins(BatchStatement& insert, std::span<ImportEntry* const> entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const ImportEntry& e = *entries[i];
    const int at = static_cast<int>(i * 7);
    insert.Int(at + 1, e.txn.id)
        .Text(at + 2, e.origin.layout)
        .Text(at + 3, e.origin.counterparty)
        .Text(at + 4, e.origin.item)
        .Text(at + 5, e.origin.payment)
        .Text(at + 6, e.origin.order)
        .Text(at + 7, e.origin.bill_category);
  }
  return insert.Step();
}

// The INSERT statements of one batch size: of entries and of their origins.
struct BatchInserts {
  BatchInserts(sqlite3* handle, size_t rows)
      : txns(handle, kInsertTxnInto, kTxnValues, rows),
        origins(handle, kInsertOriginInto, kOriginValues, rows),
        accounts(handle, kInsertImportedEntryAccount) {}
  BatchStatement txns;
  BatchStatement origins;
  BatchStatement accounts;
};

Error InsertRows(BatchInserts& inserts, const std::vector<domain::entity::Category>& categories,
                 std::span<ImportEntry* const> rows) {
  if (auto err = InsertEntries(inserts.txns, categories, rows)) return err;
  if (auto err = InsertOrigins(inserts.origins, rows)) return err;
  for (const ImportEntry* e : rows) {
    if (!e->txn.account_id) continue;
    if (auto err = inserts.accounts.Int(1, e->txn.id).Int(2, *e->txn.account_id).Step()) {
      return err;
    }
  }
  return {};
}

}  // namespace

base::Result<std::vector<bool>> ImportRepo::FindStored(
    const base::Context& ctx, std::span<const domain::entity::Transaction* const> entries,
    Sameness sameness) const {
  std::vector<bool> found(entries.size());
  const Error err = db_.WithReader(ctx, [&](sqlite3* handle) -> Error {
    const bool wall = sameness == Sameness::kWallClock;
    BatchStatement find(handle, wall ? kFindWallClock : kFindStored);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& t = *entries[i];
      const std::string at = FormatStored(t.happened_at);
      if (wall) {
        const std::string_view clock = std::string_view(at).substr(0, kWallClockChars);
        find.Text(1, clock).Text(2, clock).Text(3, t.type).Int(4, t.amount).Int(5, t.category_id);
        find.Text(6, t.note);
      } else {
        find.Text(1, at).Text(2, t.type).Int(3, t.amount).Text(4, t.note);
      }
      bool row = false;
      if (auto err = find.Step(&row)) return err;
      found[i] = row;
    }
    return {};
  });
  if (err) return base::Fail(err);
  return found;
}

Error ImportRepo::InsertAll(const base::Context& ctx,
                            std::vector<domain::entity::Category>& categories,
                            const domain::repository::ImportBatches& batches) const {
  // Once begun, the write runs to its commit or rollback whatever happens to
  // the request: an interrupted ROLLBACK would leave the transaction open.
  // The request's cancellation is looked at between statements instead.
  // Inside the caller's write transaction the entries join it, and that
  // one's end rolls back whatever an interruption left.
  const bool joined = db_.HoldsWriter(ctx);
  return db_.WithWriter(joined ? ctx : base::Context(), [&](sqlite3* handle) -> Error {
    const auto insert = [&]() -> Error {
      if (auto err = InsertCategories(handle, categories)) return err;
      std::optional<BatchInserts> full;
      for (auto batch = batches(); !batch.empty(); batch = batches()) {
        if (auto err = ctx.ErrorIfCancelled()) return err;
        for (size_t begin = 0; begin < batch.size(); begin += kImportRowsPerInsert) {
          const auto rows =
              batch.subspan(begin, std::min(kImportRowsPerInsert, batch.size() - begin));
          if (rows.size() == kImportRowsPerInsert && !full)
            full.emplace(handle, kImportRowsPerInsert);
          std::optional<BatchInserts> rest;
          if (rows.size() != kImportRowsPerInsert) rest.emplace(handle, rows.size());
          if (auto err = InsertRows(rows.size() == kImportRowsPerInsert ? *full : *rest, categories,
                                    rows)) {
            return err;
          }
        }
      }
      return ctx.ErrorIfCancelled();
    };
    return joined ? insert() : db::InWriteTransaction(handle, insert);
  });
}

}  // namespace mavrel::infrastructure::repository
