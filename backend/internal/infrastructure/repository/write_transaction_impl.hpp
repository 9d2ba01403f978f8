#pragma once

#include "domain/repository/write_transaction.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// WriteTransaction as one write transaction on the writer connection, held
// for the whole run. Shares the database handle, which it does not own.
class WriteTransactionImpl final : public domain::repository::WriteTransaction {
 public:
  explicit WriteTransactionImpl(db::Database& db) : db_(db) {}

  base::Error Run(const base::Context& ctx,
                  const std::function<base::Error(const base::Context&)>& work) const override {
    return db_.WriteTransaction(ctx, work);
  }

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
