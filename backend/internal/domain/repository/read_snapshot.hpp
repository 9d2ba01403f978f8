#pragma once

#include <functional>

#include "base/context.hpp"
#include "base/error.hpp"

namespace mavrel::domain::repository {

// Reads that make up one answer and must agree with one another: every read
// made with the context handed to `read` sees one and the same state of the
// storage, whatever is written meanwhile, by this program or another.
class ReadSnapshot {
 public:
  virtual ~ReadSnapshot() = default;

  virtual base::Error Read(const base::Context& ctx,
                           const std::function<base::Error(const base::Context&)>& read) const = 0;
};

}  // namespace mavrel::domain::repository
