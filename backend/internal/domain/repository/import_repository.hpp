#pragma once

#include <cstddef>
#include <functional>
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

// What makes a row of a file repeat a stored entry (and an earlier row).
enum class Sameness {
  // Same type, amount, note and happened-at as stored: whole seconds, with
  // the offset.
  kStoredTime,
  // Same type, amount, category and note, and the same wall clock of
  // happened-at in the entry's own offset. This program's export writes wall
  // clocks without their offsets, so an entry stored in another offset (or
  // on the second of two equal hours of a night the clocks go back) reads
  // back at another instant; its wall clock is what still matches.
  kWallClock,
};

// Hands out the next entries to insert; an empty span at the end.
using ImportBatches = std::function<std::span<ImportEntry* const>()>;

// Storage for importing many entries at once.
class ImportRepository {
 public:
  virtual ~ImportRepository() = default;

  // For each entry, whether a stored entry is the same by `sameness`.
  virtual base::Result<std::vector<bool>> FindStored(
      const base::Context& ctx, std::span<const entity::Transaction* const> entries,
      Sameness sameness) const = 0;
  // Inserts the categories, then the entries of every batch in order, in one
  // database transaction: on any failure, or once `ctx` is cancelled, nothing
  // is written. Sets the ids of the categories and of each batch's entries
  // before asking for the next batch; an entry with `new_category` (an index
  // into `categories`) gets that category's id.
  virtual base::Error InsertAll(const base::Context& ctx, std::vector<entity::Category>& categories,
                                const ImportBatches& batches) const = 0;
};

}  // namespace mavrel::domain::repository
