#pragma once

#include "domain/repository/import_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// Imports over SQLite: each call holds the connection for its whole run and
// reuses one prepared statement for all rows.
class ImportRepo final : public domain::repository::ImportRepository {
 public:
  explicit ImportRepo(db::Database& db) : db_(db) {}

  base::Result<std::vector<bool>> FindStored(
      const base::Context& ctx, std::span<const domain::entity::Transaction* const> entries,
      domain::repository::Sameness sameness) const override;
  base::Error InsertAll(const base::Context& ctx, std::vector<domain::entity::Category>& categories,
                        const domain::repository::ImportBatches& batches) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
