#pragma once

#include "base/context.hpp"

namespace mavrel::domain {

// What is known of the soundness of the database file. The check runs once,
// in the background, after the start.
class StoreHealth {
 public:
  enum class State { kChecking, kSound, kDamaged };

  virtual ~StoreHealth() = default;

  virtual State Current() const = 0;
  // Returns once the check has ended, or sooner when `ctx` is cancelled.
  virtual void AwaitCheck(const base::Context& ctx) const = 0;
  // The file's content has been replaced by one that passed the checks: it
  // counts as sound from now on, whatever a check of the old content finds.
  virtual void MarkRestored() = 0;
};

}  // namespace mavrel::domain
