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
};

}  // namespace mavrel::domain::repository
