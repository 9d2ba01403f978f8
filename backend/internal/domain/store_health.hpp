#pragma once

namespace mavrel::domain {

// What is known of the soundness of the database file. The check runs once,
// in the background, after the start.
class StoreHealth {
 public:
  enum class State { kChecking, kSound, kDamaged };

  virtual ~StoreHealth() = default;

  virtual State Current() const = 0;
};

}  // namespace mavrel::domain
