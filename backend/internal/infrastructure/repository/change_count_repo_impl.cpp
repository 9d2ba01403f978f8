/*
 * Reads how often entries and categories have changed, passing a failed query on as a failed
 * result.
 */
#include "infrastructure/repository/change_count_repo_impl.hpp"

namespace mavrel::infrastructure::repository {

namespace {
// One statement, so both counts come from the same snapshot; the column order must match Scan's
// arguments.
constexpr std::string_view kReadCounts =
    "SELECT (SELECT changes FROM txn_changes), (SELECT changes FROM category_changes)";
}  // namespace

base::Result<domain::repository::ChangeCounts> ChangeCountRepo::Read(
    const base::Context& ctx) const {
  domain::repository::ChangeCounts counts;
  if (base::Error err = db_.QueryRow(ctx, kReadCounts).Scan(counts.entries, counts.categories)) {
    return base::Fail(err);
  }
  return counts;
}

}  // namespace mavrel::infrastructure::repository
