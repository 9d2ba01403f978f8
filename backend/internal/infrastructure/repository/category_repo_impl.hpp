#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/repository/category_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// Reads the eight category columns (id, name, type, parent_id, sort_order,
// icon, created_at, updated_at) of the scanner's current row. A NULL icon is
// a scan error; the times keep the offset they were written with.
domain::Result<domain::entity::Category> scanCategory(db::RowScanner& row);

// CategoryRepository over the table "categories". Shares the database handle,
// which it does not own; keeps no state of its own.
class CategoryRepo final : public domain::repository::CategoryRepository {
 public:
  explicit CategoryRepo(db::Database& db) : db_(db) {}

  // Categories whose parent_id is `parent_id`; the top-level ones (parent_id
  // NULL) when it is absent.
  domain::Result<int64_t> CountByParent(const domain::Context& ctx,
                                        std::optional<int64_t> parent_id) const override;
  domain::Error Create(const domain::Context& ctx,
                       domain::entity::Category& category) const override;
  domain::Error Delete(const domain::Context& ctx, int64_t id) const override;
  domain::Result<std::optional<domain::entity::Category>> FindByID(const domain::Context& ctx,
                                                                   int64_t id) const override;
  domain::Result<std::vector<domain::entity::Category>> List(
      const domain::Context& ctx) const override;
  domain::Error Update(const domain::Context& ctx,
                       const domain::entity::Category& category) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
