/*
 * Validates rules given as partial inputs and stores them. Create merges the input into a blank
 * rule and Update into the stored one; both then run Check on the merged result, so conditions
 * between fields hold even when the input gives only one of them. Find, Update and Delete report a
 * missing id through the same error.
 */
#include "application/rule_app.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"
#include "application/import/cells.hpp"
#include "application/import/layout.hpp"

namespace mavrel::application {
namespace {

using domain::entity::Rule;

// Wrapping keeps ErrRuleInvalid matchable while the text names the particular problem.
base::Error Invalid(std::string text) {
  return base::Error::Wrap(ErrRuleInvalid(), std::move(text));
}

bool KnownLayout(std::string_view name) {
  using import::Layout;
  // A layout missing from this list is refused in rules, so a new one has to be added here too.
  for (const Layout l :
       {Layout::kMavrel, Layout::kAlipay, Layout::kWeChat, Layout::kJd, Layout::kColumns}) {
    if (import::LayoutName(l) == name) return true;
  }
  return false;
}

// Sets the fields `in` gives on `rule`; the names of field, operator, type
// and layout must be known.
base::Error Merge(const dto::RuleInput& in, Rule& rule) {
  // A field absent from the input keeps its value in the rule. A failure further down leaves the
  // rule partly changed, which is harmless because both callers then drop it.
  if (in.position) rule.position = *in.position;
  if (in.field) {
    const auto field = domain::entity::ParseRuleField(*in.field);
    if (!field) return Invalid(fmt::format("未知的规则字段: {}", *in.field));
    rule.field = *field;
  }
  if (in.op) {
    const auto op = domain::entity::ParseRuleOp(*in.op);
    if (!op) return Invalid(fmt::format("未知的比较方式: {}", *in.op));
    rule.op = *op;
  }
  // Trimmed before Check tests for emptiness, so a text of blanks alone is refused there.
  if (in.text) rule.text = std::string(import::Trim(*in.text));
  if (in.type) {
    // The input has two levels: absent keeps the type, a given null clears it, and a given name
    // must parse.
    rule.type.reset();
    if (*in.type) {
      rule.type = domain::entity::ParseEntryType(**in.type);
      if (!rule.type) return Invalid("规则的类型必须为 income/expense 或 null");
    }
  }
  if (in.layout) {
    // A given null skips the name check and clears the layout.
    if (*in.layout && !KnownLayout(**in.layout)) {
      return Invalid(fmt::format("未知的账单格式: {}", **in.layout));
    }
    rule.layout = *in.layout;
  }
  if (in.min_amount) rule.min_amount = *in.min_amount;
  if (in.max_amount) rule.max_amount = *in.max_amount;
  if (in.category_id) rule.category_id = *in.category_id;
  if (in.account_id) rule.account_id = *in.account_id;
  if (in.ignore) rule.ignore = *in.ignore;
  return {};
}

base::Error RuleNotFound(int64_t id) {
  return base::Error::Wrap(ErrRuleNotFound(), fmt::format("规则不存在: {}", id));
}

}  // namespace

base::Error RuleApp::Check(const base::Context& ctx, const Rule& rule) const {
  if (rule.text.empty()) return Invalid("规则的文字不能为空");
  // Each bound is optional and equal bounds pass: 500 to 500 is accepted, 600 to 500 is not.
  if ((rule.min_amount && *rule.min_amount < 0) || (rule.max_amount && *rule.max_amount < 0) ||
      (rule.min_amount && rule.max_amount && *rule.min_amount > *rule.max_amount)) {
    return Invalid("金额范围不正确");
  }
  // A rule that sets no category or account and does not ignore would have no effect.
  if (!rule.category_id && !rule.account_id && !rule.ignore) {
    return Invalid("规则须设定分类、账户或忽略之一");
  }
  if (rule.account_id) {
    auto account = accounts_.FindById(ctx, *rule.account_id);
    if (!account) return account.error();
    if (!*account) return Invalid(fmt::format("账户不存在: {}", *rule.account_id));
  }
  // Ends the check for rules without a category, so checks that concern every rule belong above
  // this line.
  if (!rule.category_id) return {};
  auto category = categories_.FindById(ctx, *rule.category_id);
  if (!category) return category.error();
  if (!*category) return Invalid(fmt::format("分类不存在: {}", *rule.category_id));
  // A rule without a type accepts a category of either type; otherwise the names are compared, as
  // the category holds its type as text.
  if (rule.type && domain::entity::EntryTypeName(*rule.type) != (*category)->type) {
    return Invalid(fmt::format("规则的类型与分类「{}」的类型不符", (*category)->name));
  }
  return {};
}

base::Result<domain::repository::RuleBook> RuleApp::List(const base::Context& ctx) const {
  return rules_.List(ctx);
}

base::Result<Rule> RuleApp::Find(const base::Context& ctx, int64_t id) const {
  auto found = rules_.FindById(ctx, id);
  if (!found) return base::Fail(found.error());
  if (!*found) return base::Fail(RuleNotFound(id));
  return std::move(**found);
}

base::Result<Rule> RuleApp::Create(const base::Context& ctx, const dto::RuleInput& in) const {
  Rule rule;
  // Required only on creation. Merge treats a missing field or operator as "keep", which on a
  // blank rule would silently leave the default.
  if (!in.field) return base::Fail(Invalid("须给出规则字段 field"));
  if (!in.op) return base::Fail(Invalid("须给出比较方式 op"));
  if (auto err = Merge(in, rule)) return base::Fail(err);
  if (auto err = Check(ctx, rule)) return base::Fail(err);
  if (auto err = rules_.Create(ctx, rule)) return base::Fail(err);
  return rule;
}

base::Result<Rule> RuleApp::Update(const base::Context& ctx, int64_t id,
                                   const dto::RuleInput& in) const {
  auto rule = Find(ctx, id);
  if (!rule) return rule;
  if (auto err = Merge(in, *rule)) return base::Fail(err);
  if (auto err = Check(ctx, *rule)) return base::Fail(err);
  auto found = rules_.Update(ctx, *rule);
  if (!found) return base::Fail(found.error());
  // The rule can disappear between Find and this write, so a missing row is reported here as well.
  if (!*found) return base::Fail(RuleNotFound(id));
  return rule;
}

base::Error RuleApp::Delete(const base::Context& ctx, int64_t id) const {
  auto found = rules_.Delete(ctx, id);
  if (!found) return found.error();
  // A storage error was returned above; false here means no rule had the id.
  return *found ? base::Error() : RuleNotFound(id);
}

}  // namespace mavrel::application
