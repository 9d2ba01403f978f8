#pragma once

#include <cstdint>
#include <optional>

#include "application/dto/transaction_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/money.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting entries.
class TransactionApp {
 public:
  TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                 const domain::repository::CategoryRepository& cat_repo,
                 const domain::Clock& clock);

  base::Result<domain::repository::TransactionPage> List(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const;
  // The stored entry, or nullopt when no entry has the id.
  base::Result<std::optional<domain::entity::Transaction>> Get(const base::Context& ctx,
                                                               int64_t id) const;
  base::Result<domain::entity::Transaction> Create(const base::Context& ctx,
                                                   dto::TransactionInput in) const;
  base::Result<domain::entity::Transaction> Update(const base::Context& ctx, int64_t id,
                                                   dto::TransactionInput in) const;
  base::Error Delete(const base::Context& ctx, int64_t id) const;

 private:
  base::Error Validate(const dto::TransactionInput& in) const;

  const domain::repository::TransactionRepository& txn_repo_;
  const domain::repository::CategoryRepository& cat_repo_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
