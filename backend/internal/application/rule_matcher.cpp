/*
 * Tests import rules against a row or a stored entry. The constructor prepares each rule once,
 * keeping `texts_` in step with `rules_` by index, and the matching methods trim and lower-case
 * the subject's fields the same way before comparing. FirstMatch prepares the fields once for all
 * rules, while the public Matches prepares only the field its one rule reads.
 */
#include "application/rule_matcher.hpp"

#include "application/import/cells.hpp"
#include "base/ascii.hpp"

namespace mavrel::application {
namespace {

using domain::entity::RuleOp;

// An empty text is contained in and starts every value, so only kEquals can fail on it.
bool Compare(RuleOp op, std::string_view value, std::string_view text) {
  switch (op) {
    case RuleOp::kContains:
      return value.find(text) != std::string_view::npos;
    case RuleOp::kEquals:
      return value == text;
    case RuleOp::kStartsWith:
      return value.starts_with(text);
  }
  return false;
}

}  // namespace

RuleMatcher::RuleMatcher(std::vector<domain::entity::Rule> rules,
                         const std::vector<domain::entity::Category>& categories)
    : rules_(std::move(rules)) {
  for (domain::entity::Rule& rule : rules_) {
    texts_.push_back(base::AsciiLower(import::Trim(rule.text)));
    used_[static_cast<size_t>(rule.field)] = true;
    // When the category is not in the list the type stays unset, and the rule is then not limited
    // by type.
    if (rule.type || !rule.category_id) continue;
    for (const domain::entity::Category& c : categories) {
      if (c.id == *rule.category_id) rule.type = domain::entity::ParseEntryType(c.type);
    }
  }
}

bool RuleMatcher::Matches(size_t index, const RuleSubject& s, const Lowered& lowered) const {
  const domain::entity::Rule& rule = rules_[index];
  if (rule.type && *rule.type != s.type) return false;
  // Both bounds are inclusive: with 100 and 200, the amounts 100 and 200 pass.
  if (rule.min_amount && s.amount < *rule.min_amount) return false;
  if (rule.max_amount && s.amount > *rule.max_amount) return false;
  if (rule.layout && *rule.layout != s.layout) return false;
  return Compare(rule.op, lowered[static_cast<size_t>(rule.field)], texts_[index]);
}

bool RuleMatcher::Matches(size_t index, const RuleSubject& s) const {
  Lowered lowered;
  const auto field = static_cast<size_t>(rules_[index].field);
  lowered[field] = base::AsciiLower(import::Trim(s.fields[field]));
  return Matches(index, s, lowered);
}

const domain::entity::Rule* RuleMatcher::FirstMatch(const RuleSubject& s) const {
  if (rules_.empty()) return nullptr;
  Lowered lowered;
  for (size_t i = 0; i < lowered.size(); ++i) {
    if (used_[i]) lowered[i] = base::AsciiLower(import::Trim(s.fields[i]));
  }
  for (size_t i = 0; i < rules_.size(); ++i) {
    if (Matches(i, s, lowered)) return &rules_[i];
  }
  return nullptr;
}

}  // namespace mavrel::application
