// The stored entries of other sources that rows of a file resemble.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

#include "infrastructure/db/batch_statement.hpp"
#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// Served by idx_txn_range over happened_at: every stored entry of another
// source within a window of time, compared as stored text (in the offset
// of the rows, which one file shares). The rows' type and amount are then
// looked up among the few found, so a batch of rows costs a query per
// window of time it covers rather than one per row.
constexpr std::string_view kFindInWindow =
    "SELECT t.id, t.happened_at, t.type, t.amount, COALESCE(t.note,''), "
    "COALESCE(o.order_no,'') FROM transactions AS t "
    "LEFT JOIN import_origins AS o ON o.txn_id = t.id "
    "WHERE t.happened_at >= ? AND t.happened_at <= ? AND (o.layout IS NULL OR o.layout <> ?)";
// Rows further apart than this start a new window.
constexpr int64_t kWindowGapSeconds = 3600;

using domain::entity::FormatStored;
using domain::repository::ImportEntry;
using domain::repository::kResemblingSeconds;
using domain::repository::Resembling;

domain::entity::Time Shifted(domain::entity::Time t, int64_t seconds) {
  t.unix_seconds += seconds;
  t.nanos = 0;
  return t;
}

// A stored entry found in a window, by type and amount.
struct Candidate {
  Resembling entry;
  std::string order;
};
using Candidates = std::multimap<std::pair<std::string, int64_t>, Candidate>;

// Whether `candidate` is a better match for `e` than `best`.
bool Better(const ImportEntry& e, const Resembling& candidate,
            const std::optional<Resembling>& best) {
  if (!best) return true;
  if (candidate.same_order != best->same_order) return candidate.same_order;
  const int64_t at = e.txn.happened_at.unix_seconds;
  return std::llabs(candidate.happened_at.unix_seconds - at) <
         std::llabs(best->happened_at.unix_seconds - at);
}

std::optional<Resembling> BestFor(const ImportEntry& e, const Candidates& found) {
  std::optional<Resembling> best;
  const auto [begin, end] = found.equal_range({e.txn.type, e.txn.amount});
  for (auto it = begin; it != end; ++it) {
    Resembling r = it->second.entry;
    if (std::llabs(r.happened_at.unix_seconds - e.txn.happened_at.unix_seconds) >
        kResemblingSeconds) {
      continue;
    }
    r.same_order = !it->second.order.empty() && it->second.order == e.origin.order;
    if (Better(e, r, best)) best = std::move(r);
  }
  return best;
}

// The stored entries of another layout than `layout` within
// kResemblingSeconds of [first, last].
Error FindInWindow(db::BatchStatement& find, const ImportEntry& first, const ImportEntry& last,
                   std::string_view layout, Candidates& found) {
  find.Text(1, FormatStored(Shifted(first.txn.happened_at, -kResemblingSeconds)))
      .Text(2, FormatStored(Shifted(last.txn.happened_at, kResemblingSeconds)))
      .Text(3, layout);
  Error bad;
  Error err = find.StepRows([&](const std::vector<db::Value>& v) {
    auto at = domain::entity::ParseRfc3339(std::get<std::string>(v[1]));
    if (!at) {
      bad = at.error();
      return;
    }
    Candidate c{.entry = {.id = std::get<int64_t>(v[0]),
                          .happened_at = *at,
                          .amount = std::get<int64_t>(v[3]),
                          .note = std::get<std::string>(v[4])},
                .order = std::get<std::string>(v[5])};
    found.emplace(std::pair(std::get<std::string>(v[2]), c.entry.amount), std::move(c));
  });
  return err ? err : bad;
}

}  // namespace

base::Result<std::vector<std::optional<Resembling>>> ImportRepo::FindResembling(
    const base::Context& ctx, std::span<const ImportEntry* const> entries,
    std::string_view layout) const {
  std::vector<std::optional<Resembling>> best(entries.size());
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const auto seconds = [&](size_t i) { return entries[i]->txn.happened_at.unix_seconds; };
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return seconds(a) < seconds(b); });
  const Error err = db_.WithReader(ctx, [&](sqlite3* handle) -> Error {
    db::BatchStatement find(handle, kFindInWindow);
    for (size_t begin = 0; begin < order.size();) {
      size_t end = begin + 1;
      while (end < order.size() &&
             seconds(order[end]) - seconds(order[end - 1]) <= kWindowGapSeconds) {
        ++end;
      }
      Candidates found;
      if (auto e =
              FindInWindow(find, *entries[order[begin]], *entries[order[end - 1]], layout, found)) {
        return e;
      }
      for (size_t k = begin; k < end; ++k) best[order[k]] = BestFor(*entries[order[k]], found);
      begin = end;
    }
    return {};
  });
  if (err) return base::Fail(err);
  return best;
}

}  // namespace mavrel::infrastructure::repository
