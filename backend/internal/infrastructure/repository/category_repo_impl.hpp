#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/repository/category_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// CategoryRepository over the table "categories". Shares the database handle,
// which it does not own; keeps no state of its own (the answers built from
// the list are kept above, by the API's kept reads).
class CategoryRepo final : public domain::repository::CategoryRepository {
 public:
  explicit CategoryRepo(db::Database& db) : db_(db) {}

  // Categories whose parent_id is `parent_id`; the top-level ones (parent_id
  // NULL) when it is absent.
  base::Result<int64_t> CountByParent(const base::Context& ctx,
                                      std::optional<int64_t> parent_id) const override;
  base::Error Create(const base::Context& ctx, domain::entity::Category& category) const override;
  base::Error Delete(const base::Context& ctx, int64_t id) const override;
  base::Result<std::optional<domain::entity::Category>> FindById(const base::Context& ctx,
                                                                 int64_t id) const override;
  base::Result<std::optional<int64_t>> FindTopLevel(const base::Context& ctx,
                                                    const std::string& name,
                                                    const std::string& type) const override;
  base::Result<std::vector<domain::entity::Category>> List(const base::Context& ctx) const override;
  base::Error Merge(const base::Context& ctx, int64_t from, int64_t into,
                    const domain::entity::Time& updated_at) const override;
  base::Result<bool> NameTaken(const base::Context& ctx, const std::string& name,
                               const std::string& type, std::optional<int64_t> parent_id,
                               int64_t except_id) const override;
  base::Error Update(const base::Context& ctx,
                     const domain::entity::Category& category) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
