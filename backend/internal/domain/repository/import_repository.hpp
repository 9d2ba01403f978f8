#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/category.hpp"
#include "domain/entity/transaction.hpp"

namespace mavrel::domain::repository {

// An entry to import and, when its category is one of the batch's new ones,
// that category's index in the batch.
struct ImportEntry {
  entity::Transaction txn;
  std::optional<size_t> new_category;
};

// Storage for importing many entries at once.
class ImportRepository {
 public:
  virtual ~ImportRepository() = default;

  // For each entry, whether a stored entry has the same type, amount, note
  // and happened-at (compared as stored time text).
  virtual base::Result<std::vector<bool>> FindStored(
      const base::Context& ctx, std::span<const entity::Transaction* const> entries) const = 0;
  // Inserts the categories, then the entries in order, in one database
  // transaction: on any failure nothing is written. On success sets the ids
  // of all of them; an entry with `new_category` (an index into
  // `categories`) gets that category's id.
  virtual base::Error InsertAll(const base::Context& ctx, std::vector<entity::Category>& categories,
                                std::span<ImportEntry* const> entries) const = 0;
};

}  // namespace mavrel::domain::repository
