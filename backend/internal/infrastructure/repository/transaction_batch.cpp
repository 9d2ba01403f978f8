// The batch changes of TransactionRepo: one statement over every selected
// entry. The triggers keep the derived totals, the note index and the
// change count right row by row.
#include <fmt/format.h>

#include "infrastructure/repository/base_names.hpp"
#include "infrastructure/repository/conditions.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// The comparison yields 1 or 0 per row, so the sum counts entries of another type than the given
// one: two of that type and one other give 3 and 1. SUM over no rows is NULL, which COALESCE turns
// into 0.
constexpr std::string_view kCountSelected =
    "SELECT COUNT(*), COALESCE(SUM(type<>?), 0) FROM transactions";
constexpr std::string_view kSetCategory = "UPDATE transactions SET category_id=?, updated_at=?";
constexpr std::string_view kDeleteSelected = "DELETE FROM transactions";
// The ids travel as one JSON array, however many there are: a statement
// takes at most 32,766 parameters.
constexpr std::string_view kListedIds = "id IN (SELECT value FROM json_each(?))";

using domain::repository::SelectionCounts;
using domain::repository::TransactionSelection;

// Listed ids take precedence, and the filter is then not looked at.
Conditions SelectionConditions(const TransactionSelection& selection) {
  if (!selection.ids) return FilterConditions(selection.filter);
  Conditions c;
  // Ids 3 and 5 travel as the text [3,5]. An empty list becomes [], which matches no entry, so it
  // never widens to the whole table.
  c.Add(std::string(kListedIds), fmt::format("[{}]", fmt::join(*selection.ids, ",")));
  return c;
}

}  // namespace

Result<SelectionCounts> TransactionRepo::CountSelected(const Context& ctx,
                                                       const TransactionSelection& selection,
                                                       const std::string& type) const {
  const Conditions cond = SelectionConditions(selection);
  // The type comes first because its placeholder stands in the SELECT list, ahead of those in
  // WHERE.
  std::vector<db::Value> args{type};
  args.insert(args.end(), cond.args.begin(), cond.args.end());
  SelectionCounts counts;
  db::Row row = db_.QueryRow(ctx, std::string(kCountSelected) + cond.Where(), args);
  if (Error err = row.Scan(counts.entries, counts.other_type)) return Fail(err);
  return counts;
}

Error TransactionRepo::SetCategory(const Context& ctx, const TransactionSelection& selection,
                                   int64_t category_id,
                                   const domain::entity::Time& updated_at) const {
  const Conditions cond = SelectionConditions(selection);
  // The SET values precede the arguments of the condition, in the order of kSetCategory.
  std::vector<db::Value> args{category_id, domain::entity::FormatStored(updated_at)};
  args.insert(args.end(), cond.args.begin(), cond.args.end());
  // As a single statement this changes all the selected entries or, on an error, none. A selection
  // that matches nothing still succeeds.
  auto done = db_.Write(ctx, std::string(kSetCategory) + cond.Where(), args);
  return done ? Error() : done.error();
}

Error TransactionRepo::DeleteSelected(const Context& ctx,
                                      const TransactionSelection& selection) const {
  const Conditions cond = SelectionConditions(selection);
  // The condition holds the only placeholders, so its arguments are passed as they are.
  auto done = db_.Write(ctx, std::string(kDeleteSelected) + cond.Where(), cond.args);
  return done ? Error() : done.error();
}

}  // namespace mavrel::infrastructure::repository
