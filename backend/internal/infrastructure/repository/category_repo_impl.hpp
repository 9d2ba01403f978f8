#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "domain/repository/category_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// Reads the eight category columns (id, name, type, parent_id, sort_order,
// icon, created_at, updated_at) of the scanner's current row. A NULL icon is
// a scan error; the times keep the offset they were written with.
base::Result<domain::entity::Category> ScanCategory(db::RowScanner& row);

// CategoryRepository over the table "categories". Shares the database handle,
// which it does not own. Keeps the list as last read, with the count of
// changes to the table it was read at (category_changes, counted by
// triggers, so that any writer's change shows): a list asked for again with
// no change since is not read again.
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
  base::Result<std::vector<domain::entity::Category>> List(const base::Context& ctx) const override;
  base::Result<bool> NameTaken(const base::Context& ctx, const std::string& name,
                               const std::string& type, std::optional<int64_t> parent_id,
                               int64_t except_id) const override;
  base::Error Update(const base::Context& ctx,
                     const domain::entity::Category& category) const override;

 private:
  db::Database& db_;
  struct ListCache {
    std::mutex mu;
    int64_t changes = -1;
    std::shared_ptr<const std::vector<domain::entity::Category>> list;  // guarded by mu
  };
  mutable ListCache cache_;
};

}  // namespace mavrel::infrastructure::repository
