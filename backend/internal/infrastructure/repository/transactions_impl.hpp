#pragma once

#include "domain/repository/read_snapshot.hpp"
#include "domain/repository/write_transaction.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// The domain's two kinds of transaction over the database's own. Each
// shares the database handle, which it does not own.

// ReadSnapshot as one read transaction on one reader connection.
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

// WriteTransaction as one write transaction on the writer connection, held
// for the whole run.
class WriteTransactionImpl final : public domain::repository::WriteTransaction {
 public:
  explicit WriteTransactionImpl(db::Database& db) : db_(db) {}

  base::Error Run(const base::Context& ctx,
                  const std::function<base::Error(const base::Context&)>& work) const override {
    return db_.WriteTransaction(ctx, work);
  }
  base::Error RunMany(const base::Context& ctx,
                      const std::function<base::Error(const base::Context&)>& work) const override {
    return db_.WriteTransaction(ctx, work, db::StatementUndo::kInMemory);
  }

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
