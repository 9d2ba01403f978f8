#pragma once

#include <cstdint>
#include <optional>

#include "domain/repository/transfer_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// TransferRepository over the table "transfers"; a fee is read from its
// entry. Shares the database handle, which it does not own.
class TransferRepo final : public domain::repository::TransferRepository {
 public:
  explicit TransferRepo(db::Database& db) : db_(db) {}

  base::Error Create(const base::Context& ctx, domain::entity::Transfer& transfer) const override;
  base::Error Update(const base::Context& ctx,
                     const domain::entity::Transfer& transfer) const override;
  base::Error Delete(const base::Context& ctx, int64_t id) const override;
  base::Result<std::optional<domain::entity::Transfer>> FindById(const base::Context& ctx,
                                                                 int64_t id) const override;
  // Size 0 or less means 50, above 500 means 500; page 0 or less means 1.
  base::Result<domain::repository::TransferPage> List(
      const base::Context& ctx, const domain::repository::TransferFilter& filter) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
