/*
 * Stores budget settings and works out one line per budget in force for a month. A budget is keyed
 * by its category id, or by no id for all spending, and its settings apply from their month on.
 * Budgets groups the settings by key, finds the earliest month needed, and reads the spending from
 * there to the asked month once. SpendingOf totals those rows per budget and month, and LineOf
 * turns the totals into figures. Both index months from `first`, so they must be given the same
 * one.
 */
#include "application/budget_app.hpp"

#include <fmt/format.h>

#include <map>
#include <unordered_map>

#include "application/errors.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::BudgetSetting;
using domain::entity::Category;
using domain::repository::CategorySpending;

// A budget: its category, or none for all spending.
using BudgetKey = std::optional<int64_t>;
// Each budget's settings, oldest month first.
using SettingsByBudget = std::map<BudgetKey, std::vector<BudgetSetting>>;
// Each budget's spending per month, from a first month on.
using SpendingByBudget = std::map<BudgetKey, std::vector<int64_t>>;

// The check of a budget's category, inside the transaction that stores it.
Error RefuseCategory(const domain::repository::CategoryRepository& cat_repo, const Context& tx,
                     int64_t id) {
  auto found = cat_repo.FindById(tx, id);
  if (!found) return found.error();
  if (!found->has_value()) {
    return WithId(ErrCategoryNotFound(), id);
  }
  // Budgets limit spending, so a category of another type is refused.
  if ((*found)->type != "expense") return ErrBudgetCategoryIncome();
  return {};
}

// Adds each spending row to the budget of all spending and to the budget of
// its category and of every category above it, in the months from `first`
// on. A category's parent chain is followed for at most as many steps as
// there are categories, in case a file written by other means holds a loop.
Result<SpendingByBudget> SpendingOf(const SettingsByBudget& budgets,
                                    const std::vector<Category>& categories,
                                    const std::vector<CategorySpending>& rows,
                                    domain::entity::Month first, domain::entity::Month last) {
  std::unordered_map<int64_t, std::optional<int64_t>> parent_of;
  for (const Category& c : categories) parent_of.emplace(c.id, c.parent_id);
  SpendingByBudget spent;
  for (const auto& [key, settings] : budgets) {
    // One slot per month with both ends included: March to May gives three, and May is at index 2.
    // Months without spending stay 0.
    spent[key].assign(static_cast<size_t>(last.Index() - first.Index() + 1), 0);
  }
  const auto add = [&](const BudgetKey& key, const CategorySpending& row) {
    const auto it = spent.find(key);
    // Categories without a budget are passed over, which counts as success so that the climb to
    // their parents goes on.
    if (it == spent.end()) return true;
    int64_t& sum = it->second[static_cast<size_t>(row.month.Index() - first.Index())];
    // False means the sum no longer fits in 64 bits, and the whole calculation then ends with
    // ErrOverflow.
    return !__builtin_add_overflow(sum, row.amount, &sum);
  };
  for (const CategorySpending& row : rows) {
    // A month outside the range would index past the ends of the vectors.
    if (row.month < first || row.month > last) continue;
    // With category 7 under category 3, a row of 500 in 7 adds 500 to the budget of all spending,
    // to that of 7 and to that of 3, as far as those budgets exist.
    bool ok = add(std::nullopt, row);
    std::optional<int64_t> up = row.category_id;
    for (size_t steps = 0; ok && up && steps <= categories.size(); ++steps) {
      ok = add(up, row);
      const auto parent = parent_of.find(*up);
      // A category missing from the list is treated as having no parent and ends the climb.
      up = parent == parent_of.end() ? std::nullopt : parent->second;
    }
    if (!ok) return Fail(ErrOverflow());
  }
  return spent;
}

// The budget's line in `asked`; nullopt when no setting above 0 is in force.
Result<std::optional<BudgetLine>> LineOf(BudgetKey key, std::string name,
                                         const std::vector<BudgetSetting>& settings,
                                         const std::vector<int64_t>& spent,
                                         domain::entity::Month first, const Today& today,
                                         domain::entity::Month asked) {
  // The lookup has no bounds check, so WalkBudget may ask only for months from `first` to `asked`.
  // Budgets provides for that by taking the earliest BudgetWalkStart as `first`.
  auto figures = WalkBudget(settings, asked, [&](domain::entity::Month m) {
    return spent[static_cast<size_t>(m.Index() - first.Index())];
  });
  if (!figures) return Fail(figures.error());
  // Set accepts an amount of 0, so such a setting hides the budget from its month on while the
  // earlier settings remain.
  if (!figures->has_value() || (*figures)->budget == 0) return std::nullopt;
  return BudgetLine{key, std::move(name), **figures, PaceOf(**figures, asked, today)};
}

}  // namespace

BudgetApp::BudgetApp(const domain::repository::BudgetRepository& budget_repo,
                     const domain::repository::CategoryRepository& cat_repo,
                     const domain::repository::WriteTransaction& writes, const domain::Clock& clock)
    : budget_repo_(budget_repo), cat_repo_(cat_repo), writes_(writes), clock_(clock) {}

Result<BudgetSetting> BudgetApp::Set(const Context& ctx, const dto::BudgetInput& in) const {
  const auto month = domain::entity::Month::Parse(in.from_month);
  if (!month) return Fail(ErrBudgetMonthInvalid());
  // A missing amount is refused, but 0 is allowed. These checks need no database and come before
  // the transaction.
  if (!in.amount || *in.amount < 0 || *in.amount > domain::entity::kMaxAmountFen) {
    return Fail(ErrBudgetAmountInvalid());
  }
  const auto rollover = domain::entity::ParseRollover(in.rollover);
  if (!rollover) return Fail(ErrBudgetRolloverInvalid());
  const auto now = clock_.Now();
  BudgetSetting setting{0, in.category_id, *in.amount, *month, *rollover, now, now};
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    // A budget for all spending has no category to check. Otherwise the check shares the
    // transaction with Put, so the category cannot change in between.
    if (setting.category_id) {
      if (Error refused = RefuseCategory(cat_repo_, tx, *setting.category_id)) return refused;
    }
    return budget_repo_.Put(tx, setting);
  });
  if (err) return Fail(err);
  return setting;
}

Result<std::vector<BudgetSetting>> BudgetApp::Settings(const Context& ctx) const {
  return budget_repo_.List(ctx);
}

Error BudgetApp::Remove(const Context& ctx, int64_t id) const {
  auto deleted = budget_repo_.Delete(ctx, id);
  if (!deleted) return deleted.error();
  // The delete itself tells whether the setting existed, so no lookup is needed before it.
  if (!*deleted) {
    return WithId(ErrBudgetSettingNotFound(), id);
  }
  return {};
}

Result<std::vector<BudgetLine>> BudgetApp::Budgets(
    const Context& ctx, std::optional<domain::entity::Month> month) const {
  const auto now = clock_.Now();
  // Month and day come from one reading of the clock, so they agree even if midnight passes during
  // the call.
  const Today today{domain::entity::Month::Of(now), domain::entity::ToCivil(now).day};
  const domain::entity::Month asked = month.value_or(today.month);
  auto settings = budget_repo_.List(ctx);
  if (!settings) return Fail(settings.error());
  SettingsByBudget budgets;
  for (BudgetSetting& s : *settings) {
    // Settings that start after the asked month are left out: one from June has no effect on May.
    // There is no sorting here, so the repository must return each budget's settings oldest first,
    // as front() below relies on.
    if (s.from_month <= asked) budgets[s.category_id].push_back(std::move(s));
  }
  // Without budgets the categories and the spending are not read at all.
  if (budgets.empty()) return std::vector<BudgetLine>{};
  domain::entity::Month first = asked;
  for (const auto& [key, list] : budgets) {
    // One range has to serve all budgets, so the earliest start wins. It begins at `asked` and can
    // only move back.
    first = std::min(first, BudgetWalkStart(list.front().from_month, asked));
  }
  auto categories = cat_repo_.List(ctx);
  if (!categories) return Fail(categories.error());
  auto rows = budget_repo_.Spending(ctx, first, asked);
  if (!rows) return Fail(rows.error());
  auto spent = SpendingOf(budgets, *categories, *rows, first, asked);
  if (!spent) return Fail(spent.error());

  std::vector<BudgetLine> lines;
  const auto add = [&](BudgetKey key, std::string name) -> Error {
    const auto it = budgets.find(key);
    if (it == budgets.end()) return {};
    // at() finds its key because SpendingOf creates an entry for every budget in the map.
    auto line = LineOf(key, std::move(name), it->second, spent->at(key), first, today, asked);
    if (!line) return line.error();
    // An empty line means the budget is not in force this month; it is skipped without an error.
    if (*line) lines.push_back(std::move(**line));
    return {};
  };
  // All spending comes first, then the categories in the order the repository lists them.
  if (Error err = add(std::nullopt, std::string(kAllSpendingName))) return Fail(err);
  for (const Category& c : *categories) {
    if (Error err = add(c.id, c.name)) return Fail(err);
  }
  return lines;
}

}  // namespace mavrel::application
