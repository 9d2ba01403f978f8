#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/transaction_filter.hpp"
#include "domain/repository/transaction_selection.hpp"

namespace mavrel::domain::repository {

// One page of a listing and the number of all matching entries.
struct TransactionPage {
  std::vector<entity::Transaction> items;
  int64_t total = 0;
};

// Sums over the entries whose happened-at lies within optional bounds.
struct TypeTotals {
  int64_t income = 0;   // amounts of entries whose type is exactly "income"
  int64_t expense = 0;  // amounts of all other entries
  int64_t count = 0;
};

// Sum and count of the entries booked under one category id.
struct CategoryTotal {
  int64_t category_id = 0;
  int64_t total_amount = 0;
  int64_t count = 0;
};

// What Create wraps when no category has the entry's category id.
inline const base::Error& ErrCategoryMissing() {
  static const base::Error kErr = base::Error::New("category missing");
  return kErr;
}

// What Create and Update wrap when no account has the entry's account id.
inline const base::Error& ErrAccountMissing() {
  static const base::Error kErr = base::Error::New("account missing");
  return kErr;
}

// Sums over the entries of one month: the first seven characters of their
// happened-at text.
struct MonthTotal {
  std::string month;
  int64_t income = 0;
  int64_t expense = 0;
  int64_t count = 0;
};

// Storage of entries. Every operation takes the caller's context first.
class TransactionRepository {
 public:
  virtual ~TransactionRepository() = default;

  // Number of entries booked under this category id.
  virtual base::Result<int64_t> CountByCategory(const base::Context& ctx,
                                                int64_t category_id) const = 0;
  // Inserts the entry as a new row, with its account when it has one; on
  // success sets `txn.id`. Fails with an error that wraps ErrAccountMissing
  // when no account has its account id, else ErrCategoryMissing when no
  // category has its category id.
  virtual base::Error Create(const base::Context& ctx, entity::Transaction& txn) const = 0;
  // Inserts the entries in their order as new rows, all or none (inside the
  // caller's write transaction, or one of its own), and sets each one's id.
  // Fails as Create: ErrAccountMissing when an entry's account is missing,
  // else ErrCategoryMissing when its category is.
  virtual base::Error CreateAll(const base::Context& ctx,
                                std::span<entity::Transaction> txns) const = 0;
  // Deletes the row with this id; no row with it is no error.
  virtual base::Error Delete(const base::Context& ctx, int64_t id) const = 0;
  // The stored entry, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<entity::Transaction>> FindById(const base::Context& ctx,
                                                                    int64_t id) const = 0;
  // The matching entries newest first (happened-at text descending, then id
  // descending), cut to the page the filter selects, and the total.
  virtual base::Result<TransactionPage> List(const base::Context& ctx,
                                             const TransactionFilter& filter) const = 0;
  // Writes type, amount, category id, note, happened-at, updated-at and the
  // account (none when absent) into the row with the entry's id; no row with
  // it is no error. ErrAccountMissing as for Create.
  virtual base::Error Update(const base::Context& ctx, const entity::Transaction& txn) const = 0;

  // Counts the selected entries, and those among them whose type is not
  // `type`.
  virtual base::Result<SelectionCounts> CountSelected(const base::Context& ctx,
                                                      const TransactionSelection& selection,
                                                      const std::string& type) const = 0;
  // Books every selected entry under `category_id` and sets its updated-at.
  // The caller checks the category and the types first.
  virtual base::Error SetCategory(const base::Context& ctx, const TransactionSelection& selection,
                                  int64_t category_id, const entity::Time& updated_at) const = 0;
  // Deletes every selected entry.
  virtual base::Error DeleteSelected(const base::Context& ctx,
                                     const TransactionSelection& selection) const = 0;

  // Calls `visit` for every entry matching the filter's conditions (its page
  // and size are ignored), in List's order, without holding them all in
  // memory. Stops at the first error, from storage or from `visit`.
  virtual base::Error ForEach(
      const base::Context& ctx, const TransactionFilter& filter,
      const std::function<base::Error(const entity::Transaction&)>& visit) const = 0;
  // Income, expense and count over the entries matching the filter's
  // conditions. A sum beyond the signed 64-bit range is an error.
  virtual base::Result<TypeTotals> Totals(const base::Context& ctx,
                                          const TransactionFilter& filter) const = 0;
  // One row per category id over the entries matching the filter's
  // conditions, ordered by each category's newest such entry (happened-at
  // text descending, then id descending). A sum beyond the signed 64-bit
  // range is an error.
  virtual base::Result<std::vector<CategoryTotal>> TotalsByCategory(
      const base::Context& ctx, const TransactionFilter& filter) const = 0;
  // One row per month text over the entries matching the filter's
  // conditions, in ascending order of the month text.
  virtual base::Result<std::vector<MonthTotal>> MonthlyTotals(
      const base::Context& ctx, const TransactionFilter& filter) const = 0;
};

}  // namespace mavrel::domain::repository
