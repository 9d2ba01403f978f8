/*
 * Moves stored entries that an import wrote to the category of one rule, or just counts what would
 * move. Checks on the rule and its category come first, and then one pass over the imported
 * entries fills the outcome through RuleMatcher. Preview and confirmed run share that pass, so
 * both select by the same test; only the confirmed one collects ids and writes them.
 */
#include "application/rule_apply_app.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "application/errors.hpp"
#include "application/rule_matcher.hpp"

namespace mavrel::application {
namespace {

// The result holds string_views into `e`, so it has to be used before `e` is moved from.
RuleSubject Subject(const domain::repository::ImportedEntry& e, domain::entity::EntryType type) {
  const auto& o = e.origin;
  return RuleSubject{.type = type,
                     .amount = e.txn.amount,
                     .layout = o.layout,
                     .fields = {o.counterparty, o.item, o.payment, o.bill_category, e.txn.note}};
}

}  // namespace

base::Result<RuleApplyOutcome> RuleApplyApp::Apply(const base::Context& ctx, int64_t id,
                                                   const std::optional<domain::entity::Time>& start,
                                                   const std::optional<domain::entity::Time>& end,
                                                   bool confirm) const {
  auto rule = rules_.FindById(ctx, id);
  if (!rule) return base::Fail(rule.error());
  if (!*rule) {
    return base::Fail(base::Error::Wrap(ErrRuleNotFound(), fmt::format("规则不存在: {}", id)));
  }
  if ((*rule)->ignore) return base::Fail(ErrRuleIgnoreNotApplicable());
  RuleApplyOutcome out{.rule_id = id};
  if (!(*rule)->category_id) return out;
  const int64_t category_id = *(*rule)->category_id;
  auto categories = categories_.List(ctx);
  if (!categories) return base::Fail(categories.error());
  if (std::none_of(categories->begin(), categories->end(),
                   [&](const domain::entity::Category& c) { return c.id == category_id; })) {
    return base::Fail(
        base::Error::Wrap(ErrRuleInvalid(), fmt::format("分类不存在: {}", category_id)));
  }
  const RuleMatcher matcher({**rule}, *categories);
  const auto work = [&](const base::Context& tx) -> base::Error {
    // The ids are written only after the walk has ended without error, so no entry changes while
    // the walk is still reading.
    std::vector<int64_t> ids;
    auto err = imports_.ForEachImported(tx, start, end, [&](domain::repository::ImportedEntry&& e) {
      const auto type = domain::entity::ParseEntryType(e.txn.type);
      if (!type || e.txn.category_id == category_id || !matcher.Matches(0, Subject(e, *type))) {
        return;
      }
      ++out.count;
      if (confirm) ids.push_back(e.txn.id);
      if (out.entries.size() < RuleApplyOutcome::kShownEntries) {
        out.entries.push_back({std::move(e.txn), category_id});
      }
    });
    if (err || !confirm) return err;
    // Set even when no id was collected; if SetCategory fails, Apply drops the outcome and returns
    // the error.
    out.written = true;
    return imports_.SetCategory(tx, ids, category_id, clock_.Now());
  };
  if (auto err = confirm ? writes_.Run(ctx, work) : work(ctx)) return base::Fail(err);
  return out;
}

}  // namespace mavrel::application
