#pragma once

#include <cstdint>

#include "base/context.hpp"
#include "base/error.hpp"

namespace mavrel::domain::repository {

// How many times the entries and the categories have changed, as the
// storage counts them for every writer. While both counts stay the same,
// every answer read from the storage stays the same.
struct ChangeCounts {
  int64_t entries = 0;
  int64_t categories = 0;

  friend bool operator==(const ChangeCounts&, const ChangeCounts&) = default;
};

class ChangeCountRepository {
 public:
  virtual ~ChangeCountRepository() = default;

  // The counts as they stand now.
  virtual base::Result<ChangeCounts> Read(const base::Context& ctx) const = 0;
};

}  // namespace mavrel::domain::repository
