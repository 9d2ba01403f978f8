#pragma once

#include <cstdint>
#include <vector>

#include "application/dto/category_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/category.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting categories.
class CategoryApp {
 public:
  CategoryApp(const domain::repository::CategoryRepository& cat_repo,
              const domain::repository::TransactionRepository& txn_repo,
              const domain::Clock& clock);

  base::Result<std::vector<domain::entity::Category>> List(const base::Context& ctx) const;
  // Create and a change of name or type refuse a second category with the
  // same name, type and parent (ErrCategoryExists).
  base::Result<domain::entity::Category> Create(const base::Context& ctx,
                                                dto::CategoryInput in) const;
  base::Result<domain::entity::Category> Update(const base::Context& ctx, int64_t id,
                                                dto::CategoryInput in) const;
  base::Error Delete(const base::Context& ctx, int64_t id) const;

 private:
  // ErrCategoryExists when another category has c's name, type and parent.
  base::Error RefuseDuplicate(const base::Context& ctx, const domain::entity::Category& c) const;

  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::TransactionRepository& txn_repo_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
