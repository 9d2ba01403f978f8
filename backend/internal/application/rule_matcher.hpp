#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/entity/category.hpp"
#include "domain/entity/entry_type.hpp"
#include "domain/entity/rule.hpp"

namespace mavrel::application {

// What a rule looks at: a row of a file, or a stored entry an import wrote.
struct RuleSubject {
  domain::entity::EntryType type = domain::entity::EntryType::kExpense;
  int64_t amount = 0;
  std::string_view layout;
  // By domain::entity::RuleField.
  std::array<std::string_view, 5> fields;
};

// Finds the first of a list of rules that matches: texts compared after
// trimming, ignoring ASCII case. A rule that books under a category and
// names no type of its own matches only rows of its category's type, so
// that a refund never lands in a spending category.
class RuleMatcher {
 public:
  // `rules` in position order; `categories` to find their categories' types.
  RuleMatcher(std::vector<domain::entity::Rule> rules,
              const std::vector<domain::entity::Category>& categories);

  // The first rule that matches, or null.
  const domain::entity::Rule* FirstMatch(const RuleSubject& subject) const;
  // Whether the rule at `index` of the list matches.
  bool Matches(size_t index, const RuleSubject& subject) const;

  const std::vector<domain::entity::Rule>& rules() const { return rules_; }

 private:
  using Lowered = std::array<std::string, 5>;
  bool Matches(size_t index, const RuleSubject& subject, const Lowered& lowered) const;

  std::vector<domain::entity::Rule> rules_;
  std::vector<std::string> texts_;  // each rule's text, trimmed and lower case
  std::array<bool, 5> used_{};      // the fields some rule looks at
};

}  // namespace mavrel::application
