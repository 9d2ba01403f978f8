#pragma once

#include "domain/repository/change_counts.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// ChangeCountRepository over txn_changes and category_changes, which
// triggers on transactions and categories keep. Shares the database handle,
// which it does not own.
class ChangeCountRepo final : public domain::repository::ChangeCountRepository {
 public:
  explicit ChangeCountRepo(db::Database& db) : db_(db) {}

  base::Result<domain::repository::ChangeCounts> Read(const base::Context& ctx) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
