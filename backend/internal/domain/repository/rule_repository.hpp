#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/rule.hpp"

namespace mavrel::domain::repository {

// The rules in their order and the count of changes ever made to them,
// read at one state of the file.
struct RuleBook {
  std::vector<entity::Rule> rules;
  int64_t version = 0;
};

// Storage of the import rules, kept numbered 1..n by position: a rule put
// at a position moves the ones from there down by one, a rule that leaves
// moves the ones below it up.
class RuleRepository {
 public:
  virtual ~RuleRepository() = default;

  virtual base::Result<RuleBook> List(const base::Context& ctx) const = 0;
  // The stored rule, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<entity::Rule>> FindById(const base::Context& ctx,
                                                             int64_t id) const = 0;
  // Inserts the rule at its position (0, or beyond the last: after the
  // last); sets its id and the position it took.
  virtual base::Error Create(const base::Context& ctx, entity::Rule& rule) const = 0;
  // Writes every field of the rule with its id, moving it to its position
  // (0, or beyond the last: the last); sets the position it took. False
  // when no rule has the id.
  virtual base::Result<bool> Update(const base::Context& ctx, entity::Rule& rule) const = 0;
  // False when no rule has the id.
  virtual base::Result<bool> Delete(const base::Context& ctx, int64_t id) const = 0;
};

}  // namespace mavrel::domain::repository
