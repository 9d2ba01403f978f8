#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/time.hpp"
#include "domain/entity/transfer.hpp"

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

// Storage of transfers. A transfer's fee reads as its fee entry's amount.
class TransferRepository {
 public:
  virtual ~TransferRepository() = default;

  // Inserts the transfer; on success sets `transfer.id`. Fails when either
  // account is missing.
  virtual base::Error Create(const base::Context& ctx, entity::Transfer& transfer) const = 0;
  // Writes every field but the id and created-at; no row is no error.
  // Fails when either account is missing.
  virtual base::Error Update(const base::Context& ctx, const entity::Transfer& transfer) const = 0;
  // Deletes the row; no row is no error. Its fee entry is the caller's.
  virtual base::Error Delete(const base::Context& ctx, int64_t id) const = 0;
  // The stored transfer, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<entity::Transfer>> FindById(const base::Context& ctx,
                                                                 int64_t id) const = 0;
  // The matching transfers newest first (happened-at text, then id,
  // descending), cut to the page, and their number.
  virtual base::Result<TransferPage> List(const base::Context& ctx,
                                          const TransferFilter& filter) const = 0;
};

}  // namespace mavrel::domain::repository
