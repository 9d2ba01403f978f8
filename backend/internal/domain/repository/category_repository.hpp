#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/category.hpp"

namespace mavrel::domain::repository {

// Storage of categories. Every operation takes the caller's context first.
class CategoryRepository {
 public:
  virtual ~CategoryRepository() = default;

  // Number of categories whose parent is `parent_id`; of the top-level ones
  // when it is absent.
  virtual base::Result<int64_t> CountByParent(const base::Context& ctx,
                                              std::optional<int64_t> parent_id) const = 0;
  // Inserts the category as a new row; on success sets `category.id`.
  virtual base::Error Create(const base::Context& ctx, entity::Category& category) const = 0;
  // Deletes the row with this id; no row with it is no error.
  virtual base::Error Delete(const base::Context& ctx, int64_t id) const = 0;
  // The stored category, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<entity::Category>> FindById(const base::Context& ctx,
                                                                 int64_t id) const = 0;
  // Whether a category other than `except_id` has this name, type and
  // parent (two absent parents count as the same).
  virtual base::Result<bool> NameTaken(const base::Context& ctx, const std::string& name,
                                       const std::string& type, std::optional<int64_t> parent_id,
                                       int64_t except_id) const = 0;
  // The id of the first top-level category of this name and type (by sort
  // order, then id); nullopt when there is none.
  virtual base::Result<std::optional<int64_t>> FindTopLevel(const base::Context& ctx,
                                                            const std::string& name,
                                                            const std::string& type) const = 0;
  // All categories ordered by type, sort order, id; empty when there are none.
  virtual base::Result<std::vector<entity::Category>> List(const base::Context& ctx) const = 0;
  // Books every entry of category `from` under `into`, makes `into` the
  // parent of every sub-category of `from` (setting the updated-at of both),
  // then deletes `from`: all or nothing. The caller checks first that no
  // sub-category's name clashes under `into`.
  virtual base::Error Merge(const base::Context& ctx, int64_t from, int64_t into,
                            const entity::Time& updated_at) const = 0;
  // Writes name, type, parent, sort order, icon and updated-at into the row
  // with the category's id; no row with it is no error.
  virtual base::Error Update(const base::Context& ctx, const entity::Category& category) const = 0;
};

}  // namespace mavrel::domain::repository
