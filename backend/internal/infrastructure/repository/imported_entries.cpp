// The stored entries an import wrote, read with what their files said of
// them, for the rules applied to them later.
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Served by idx_txn_range over happened_at; the origins by their key.
constexpr std::string_view kListImported =
    "SELECT t.id, t.type, t.amount, t.category_id, COALESCE(t.note,''), t.happened_at, "
    "o.layout, o.counterparty, o.item, o.payment, o.order_no, o.bill_category "
    "FROM transactions AS t JOIN import_origins AS o ON o.txn_id = t.id "
    "WHERE t.happened_at >= ? AND t.happened_at <= ? ORDER BY t.happened_at, t.id";
// Picks the row by id alone and does not look for an origin, so the caller must pass ids of
// imported entries.
constexpr std::string_view kSetImportedCategory =
    "UPDATE transactions SET category_id=?, updated_at=? WHERE id=?";
// Below and above every stored time text.
constexpr std::string_view kNoStart = "";
// Stored times begin with a digit, and "~" sorts after every digit, so one statement serves open
// and closed ranges alike.
constexpr std::string_view kNoEnd = "~";

using domain::entity::FormatStored;
using domain::repository::ImportedEntry;
}  // namespace

// Rows are visited as they are read. An error on a later row ends the walk but does not take back
// earlier visits, so a visitor's results count only once this returns without error.
Error ImportRepo::ForEachImported(const base::Context& ctx,
                                  const std::optional<domain::entity::Time>& start,
                                  const std::optional<domain::entity::Time>& end,
                                  const std::function<void(ImportedEntry&& entry)>& visit) const {
  // The bounds are compared with the column as text, so they must have the same form as the stored
  // times.
  auto rows = db_.Query(ctx, kListImported,
                        {start ? FormatStored(*start) : std::string(kNoStart),
                         end ? FormatStored(*end) : std::string(kNoEnd)});
  if (!rows) return rows.error();
  while (rows->Next()) {
    ImportedEntry e;
    std::string happened_at;
    auto& o = e.origin;
    if (Error err = rows->Scan(e.txn.id, e.txn.type, e.txn.amount, e.txn.category_id, e.txn.note,
                               happened_at, o.layout, o.counterparty, o.item, o.payment, o.order,
                               o.bill_category)) {
      return err;
    }
    auto at = domain::entity::ParseRfc3339(happened_at);
    if (!at) return at.error();
    e.txn.happened_at = *at;
    visit(std::move(e));
  }
  // The loop ends both after the last row and on a failed step; only this tells the two apart.
  return rows->IterationError();
}

Error ImportRepo::SetCategory(const base::Context& ctx, std::span<const int64_t> ids,
                              int64_t category_id, const domain::entity::Time& updated_at) const {
  // Formatted once, so that all the entries get the same time. With no ids nothing is written and
  // the call succeeds.
  const std::string at = FormatStored(updated_at);
  for (const int64_t id : ids) {
    if (auto done = db_.Exec(ctx, kSetImportedCategory, {category_id, at, id}); !done)
      return done.error();
  }
  return {};
}

}  // namespace mavrel::infrastructure::repository
