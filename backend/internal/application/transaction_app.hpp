#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "application/dto/transaction_input.hpp"
#include "domain/context.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/error.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting entries.
class TransactionApp {
 public:
  TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                 const domain::repository::CategoryRepository& cat_repo);

  domain::Result<domain::repository::TransactionPage> List(
      const domain::Context& ctx, const domain::repository::TransactionFilter& filter) const;
  // The stored entry, or nullopt when no entry has the id.
  domain::Result<std::optional<domain::entity::Transaction>> Get(const domain::Context& ctx,
                                                                 int64_t id) const;
  // Every entry matching the filter's conditions, newest first, one at a time.
  domain::Error ForEach(
      const domain::Context& ctx, const domain::repository::TransactionFilter& filter,
      const std::function<domain::Error(const domain::entity::Transaction&)>& visit) const;
  domain::Result<domain::entity::Transaction> Create(const domain::Context& ctx,
                                                     dto::TransactionInput in) const;
  domain::Result<domain::entity::Transaction> Update(const domain::Context& ctx, int64_t id,
                                                     dto::TransactionInput in) const;
  domain::Error Delete(const domain::Context& ctx, int64_t id) const;

 private:
  domain::Error validate(const dto::TransactionInput& in) const;

  const domain::repository::TransactionRepository& txnRepo_;
  const domain::repository::CategoryRepository& catRepo_;
};

}  // namespace mavrel::application
