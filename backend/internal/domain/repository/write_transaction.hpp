#pragma once

#include <functional>

#include "base/context.hpp"
#include "base/error.hpp"

namespace mavrel::domain::repository {

// A change decided on what it reads: every read and write made with the
// context handed to `work` belongs to one transaction that sees its own
// writes and during which nothing else writes. An error from `work` undoes
// all of it; so does a failure to make it last.
class WriteTransaction {
 public:
  virtual ~WriteTransaction() = default;

  virtual base::Error Run(const base::Context& ctx,
                          const std::function<base::Error(const base::Context&)>& work) const = 0;
  // As Run, for a change of many rows at once (a rule's dates caught up):
  // what undoes each of its statements is kept in memory, not written out.
  virtual base::Error RunMany(
      const base::Context& ctx,
      const std::function<base::Error(const base::Context&)>& work) const = 0;
};

}  // namespace mavrel::domain::repository
