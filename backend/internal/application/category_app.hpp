#pragma once

#include <cstdint>
#include <vector>

#include "application/dto/category_input.hpp"
#include "domain/context.hpp"
#include "domain/entity/category.hpp"
#include "domain/error.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting categories.
class CategoryApp {
 public:
  CategoryApp(const domain::repository::CategoryRepository& cat_repo,
              const domain::repository::TransactionRepository& txn_repo);

  domain::Result<std::vector<domain::entity::Category>> List(const domain::Context& ctx) const;
  domain::Result<domain::entity::Category> Create(const domain::Context& ctx,
                                                  dto::CategoryInput in) const;
  domain::Result<domain::entity::Category> Update(const domain::Context& ctx, int64_t id,
                                                  dto::CategoryInput in) const;
  domain::Error Delete(const domain::Context& ctx, int64_t id) const;

 private:
  const domain::repository::CategoryRepository& catRepo_;
  const domain::repository::TransactionRepository& txnRepo_;
};

}  // namespace mavrel::application
