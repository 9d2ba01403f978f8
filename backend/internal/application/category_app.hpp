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
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting categories.
class CategoryApp {
 public:
  CategoryApp(const domain::repository::CategoryRepository& cat_repo,
              const domain::repository::TransactionRepository& txn_repo,
              const domain::repository::WriteTransaction& writes, const domain::Clock& clock);

  base::Result<std::vector<domain::entity::Category>> List(const base::Context& ctx) const;
  // Create and a change of name or type refuse a second category with the
  // same name, type and parent (ErrCategoryExists).
  base::Result<domain::entity::Category> Create(const base::Context& ctx,
                                                dto::CategoryInput in) const;
  base::Result<domain::entity::Category> Update(const base::Context& ctx, int64_t id,
                                                dto::CategoryInput in) const;
  base::Error Delete(const base::Context& ctx, int64_t id) const;
  // Books every entry of category `id` under `into_id`, moves its
  // sub-categories under `into_id` and deletes it, all or nothing; returns
  // the number of entries moved. Refused, with nothing changed: `into_id`
  // equal to `id` (ErrMergeIntoItself); an unknown one, `id` looked at first
  // (ErrCategoryNotFound wrapped as "分类不存在: <id>"); two types
  // (ErrMergeTypeDiffers); `into_id` a sub-category of `id` at any depth
  // (ErrMergeIntoOwnSub); a sub-category whose name and type one under
  // `into_id` already has (ErrMergeNameClash wrapped with the name).
  base::Result<int64_t> Merge(const base::Context& ctx, int64_t id, int64_t into_id) const;

 private:
  // ErrCategoryExists when another category has c's name, type and parent.
  base::Error RefuseDuplicate(const base::Context& ctx, const domain::entity::Category& c) const;

  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::TransactionRepository& txn_repo_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
