// The stored entries an import wrote, read with what their files said of
// them, for the rules applied to them later.
#include <cstdlib>

#include "infrastructure/db/batch_statement.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Served by idx_txn_range over happened_at; the origins by their key.
constexpr std::string_view kListImported =
    "SELECT t.id, t.type, t.amount, t.category_id, COALESCE(t.note,''), t.happened_at, "
    "o.layout, o.counterparty, o.item, o.payment, o.order_no, o.bill_category "
    "FROM transactions AS t JOIN import_origins AS o ON o.txn_id = t.id "
    "WHERE t.happened_at >= ? AND t.happened_at <= ? ORDER BY t.happened_at, t.id";
// Served by idx_txn_range: a range of happened_at, then type and amount
// within the index. Stored texts in the entry's own offset compare as
// times; the nearest is chosen from the few found.
constexpr std::string_view kFindResembling =
    "SELECT t.id, t.happened_at, t.amount, COALESCE(t.note,''), COALESCE(o.order_no,'') "
    "FROM transactions AS t LEFT JOIN import_origins AS o ON o.txn_id = t.id "
    "WHERE t.happened_at >= ? AND t.happened_at <= ? AND t.type = ? AND t.amount = ? "
    "AND (o.layout IS NULL OR o.layout <> ?)";
constexpr std::string_view kSetCategory =
    "UPDATE transactions SET category_id=?, updated_at=? WHERE id=?";
// Below and above every stored time text.
constexpr std::string_view kNoStart = "";
constexpr std::string_view kNoEnd = "~";

using base::Error;
using domain::entity::FormatStored;
using domain::repository::ImportedEntry;
using domain::repository::ImportEntry;
using domain::repository::Resembling;

domain::entity::Time Shifted(domain::entity::Time t, int64_t seconds) {
  t.unix_seconds += seconds;
  t.nanos = 0;
  return t;
}

// Whether `candidate` is a better match for `e` than `best`.
bool Better(const ImportEntry& e, const Resembling& candidate,
            const std::optional<Resembling>& best) {
  if (!best) return true;
  if (candidate.same_order != best->same_order) return candidate.same_order;
  const int64_t at = e.txn.happened_at.unix_seconds;
  return std::llabs(candidate.happened_at.unix_seconds - at) <
         std::llabs(best->happened_at.unix_seconds - at);
}

}  // namespace

base::Result<std::vector<std::optional<Resembling>>> ImportRepo::FindResembling(
    const base::Context& ctx, std::span<const ImportEntry* const> entries,
    std::string_view layout) const {
  using domain::repository::kResemblingSeconds;
  std::vector<std::optional<Resembling>> found(entries.size());
  const Error err = db_.WithReader(ctx, [&](sqlite3* handle) -> Error {
    db::BatchStatement find(handle, kFindResembling);
    for (size_t i = 0; i < entries.size(); ++i) {
      const ImportEntry& e = *entries[i];
      const auto& t = e.txn;
      find.Text(1, FormatStored(Shifted(t.happened_at, -kResemblingSeconds)))
          .Text(2, FormatStored(Shifted(t.happened_at, kResemblingSeconds)))
          .Text(3, t.type)
          .Int(4, t.amount)
          .Text(5, layout);
      Error bad;
      auto err = find.StepRows([&](const std::vector<db::Value>& v) {
        Resembling r;
        auto at = domain::entity::ParseRfc3339(std::get<std::string>(v[1]));
        if (!at) {
          bad = at.error();
          return;
        }
        r.id = std::get<int64_t>(v[0]);
        r.happened_at = *at;
        r.amount = std::get<int64_t>(v[2]);
        r.note = std::get<std::string>(v[3]);
        const std::string& order = std::get<std::string>(v[4]);
        r.same_order = !order.empty() && order == e.origin.order;
        if (std::llabs(r.happened_at.unix_seconds - t.happened_at.unix_seconds) <=
                kResemblingSeconds &&
            Better(e, r, found[i])) {
          found[i] = std::move(r);
        }
      });
      if (err) return err;
      if (bad) return bad;
    }
    return {};
  });
  if (err) return base::Fail(err);
  return found;
}

Error ImportRepo::ForEachImported(const base::Context& ctx,
                                  const std::optional<domain::entity::Time>& start,
                                  const std::optional<domain::entity::Time>& end,
                                  const std::function<void(ImportedEntry&& entry)>& visit) const {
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
  return rows->IterationError();
}

Error ImportRepo::SetCategory(const base::Context& ctx, std::span<const int64_t> ids,
                              int64_t category_id, const domain::entity::Time& updated_at) const {
  const std::string at = FormatStored(updated_at);
  for (const int64_t id : ids) {
    if (auto done = db_.Exec(ctx, kSetCategory, {category_id, at, id}); !done) return done.error();
  }
  return {};
}

}  // namespace mavrel::infrastructure::repository
