#pragma once

#include <cstdint>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/budget_setting.hpp"
#include "domain/entity/month.hpp"

namespace mavrel::domain::repository {

// What was spent in one month under one category: the sum of its expense
// entries (income entries left out) whose happened-at text names the month.
struct CategorySpending {
  entity::Month month = entity::Month::FromIndex(0);
  int64_t category_id = 0;
  int64_t amount = 0;
};

// Storage of budget settings, and the spending budgets are measured by.
// Every operation takes the caller's context first.
class BudgetRepository {
 public:
  virtual ~BudgetRepository() = default;

  // Stores the setting; one already stored for the same budget (category,
  // or none) and month is replaced, keeping its id and created_at. On
  // success `setting` holds the stored row's id and created_at.
  virtual base::Error Put(const base::Context& ctx, entity::BudgetSetting& setting) const = 0;
  // Deletes the setting with this id; false (and no error) when no row has it.
  virtual base::Result<bool> Delete(const base::Context& ctx, int64_t id) const = 0;
  // Every setting: the budget of all spending first, then by category id,
  // each budget's oldest month first. Empty when there are none.
  virtual base::Result<std::vector<entity::BudgetSetting>> List(const base::Context& ctx) const = 0;
  // Spending per month and category in the months first..last (both
  // included), read from the month totals: one element per month and
  // category with expense entries, in no particular order.
  virtual base::Result<std::vector<CategorySpending>> Spending(const base::Context& ctx,
                                                               entity::Month first,
                                                               entity::Month last) const = 0;
};

}  // namespace mavrel::domain::repository
