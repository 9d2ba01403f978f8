#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/time.hpp"
#include "domain/entity/transfer.hpp"
#include "domain/repository/record_repository.hpp"

namespace mavrel::domain::repository {

// The conditions and the page of a listing of transfers.
struct TransferFilter {
  std::optional<int64_t> account_id;  // either side; absent: any
  std::optional<entity::Time> start;  // happened_at >= start, compared as stored text
  std::optional<entity::Time> end;    // happened_at <= end, compared as stored text
  int64_t page = 0;                   // 0 or less: the first page
  int64_t size = 0;                   // 0 or less: 50; above 500: 500
};

struct TransferPage {
  std::vector<entity::Transfer> items;
  int64_t total = 0;
};

// Storage of transfers. A transfer's fee reads as its fee entry's amount;
// deleting a transfer leaves its fee entry to the caller. Create and Update
// fail when either account is missing.
class TransferRepository : public RecordRepository<entity::Transfer> {
 public:
  // The matching transfers newest first (happened-at text, then id,
  // descending), cut to the page, and their number.
  virtual base::Result<TransferPage> List(const base::Context& ctx,
                                          const TransferFilter& filter) const = 0;
};

}  // namespace mavrel::domain::repository
