#pragma once

#include "domain/repository/transfer_repository.hpp"
#include "infrastructure/db/database.hpp"
#include "infrastructure/repository/record_repo.hpp"

namespace mavrel::infrastructure::repository {

// TransferRepository over the table "transfers"; a fee is read from its
// entry. Shares the database handle, which it does not own.
class TransferRepo final
    : public RecordRepo<domain::repository::TransferRepository, domain::entity::Transfer> {
 public:
  explicit TransferRepo(db::Database& db);

  // Size 0 or less means 50, above 500 means 500; page 0 or less means 1.
  base::Result<domain::repository::TransferPage> List(
      const base::Context& ctx, const domain::repository::TransferFilter& filter) const override;
};

}  // namespace mavrel::infrastructure::repository
