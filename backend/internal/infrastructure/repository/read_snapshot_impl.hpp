#pragma once

#include "domain/repository/read_snapshot.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// ReadSnapshot as one read transaction on one reader connection. Shares the
// database handle, which it does not own.
class ReadSnapshotImpl final : public domain::repository::ReadSnapshot {
 public:
  explicit ReadSnapshotImpl(db::Database& db) : db_(db) {}

  base::Error Read(const base::Context& ctx,
                   const std::function<base::Error(const base::Context&)>& read) const override {
    return db_.ReadSnapshot(ctx, read);
  }

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
