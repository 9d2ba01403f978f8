#pragma once

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/repository/change_counts.hpp"

namespace mavrel::application {

// Tells the readers whether the stored entries or categories have changed:
// while the counts stay the same, every answer read from storage stays the
// same, whoever writes the file. The repository must outlive it.
class ChangeWatch {
 public:
  explicit ChangeWatch(const domain::repository::ChangeCountRepository& counts) : counts_(counts) {}

  // The counts as they stand now.
  base::Result<domain::repository::ChangeCounts> Now(const base::Context& ctx) const {
    return counts_.Read(ctx);
  }

 private:
  const domain::repository::ChangeCountRepository& counts_;
};

}  // namespace mavrel::application
