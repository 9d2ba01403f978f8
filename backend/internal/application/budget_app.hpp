#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/budget_pace.hpp"
#include "application/budget_walk.hpp"
#include "application/dto/budget_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/budget_setting.hpp"
#include "domain/entity/month.hpp"
#include "domain/repository/budget_repository.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// The name the budget of all spending goes by.
inline constexpr std::string_view kAllSpendingName = "总预算";

// One budget in one month.
struct BudgetLine {
  std::optional<int64_t> category_id;  // "category_id"; absent (null): all spending
  std::string name;                    // "name": the category's, or kAllSpendingName
  BudgetFigures figures;               // "budget", "carried", "available", "spent", "remaining"
  BudgetPace pace;                     // "share", "forecast", "per_day_left"
};

// The rules for setting monthly budgets and reading a month's budgets.
// A category's budget measures the expense entries of the category and of
// its sub-categories at any depth; the budget of all spending measures every
// expense entry. Income entries count in neither.
class BudgetApp {
 public:
  BudgetApp(const domain::repository::BudgetRepository& budget_repo,
            const domain::repository::CategoryRepository& cat_repo,
            const domain::repository::WriteTransaction& writes, const domain::Clock& clock);

  // Sets a budget from a month on, replacing one set for the same budget and
  // month. Refused: a month not YYYY-MM (ErrBudgetMonthInvalid), an amount
  // missing, below 0 or above the cap (ErrBudgetAmountInvalid), an unknown
  // rollover (ErrBudgetRolloverInvalid), an unknown category
  // (ErrCategoryNotFound wrapped as "分类不存在: <id>"), an income category
  // (ErrBudgetCategoryIncome); judged in that order.
  base::Result<domain::entity::BudgetSetting> Set(const base::Context& ctx,
                                                  const dto::BudgetInput& in) const;
  // Every setting, as BudgetRepository::List orders them.
  base::Result<std::vector<domain::entity::BudgetSetting>> Settings(const base::Context& ctx) const;
  // Removes a setting; ErrBudgetSettingNotFound wrapped as
  // "预算设置不存在: <id>" when there is none with the id.
  base::Error Remove(const base::Context& ctx, int64_t id) const;
  // The budgets in force in `month` (this month in the local zone when
  // absent) with an amount above 0: all spending first, then the categories
  // in the categories' list order.
  base::Result<std::vector<BudgetLine>> Budgets(const base::Context& ctx,
                                                std::optional<domain::entity::Month> month) const;

 private:
  const domain::repository::BudgetRepository& budget_repo_;
  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
