#pragma once

#include <cstdint>
#include <optional>

#include "base/context.hpp"
#include "base/error.hpp"

namespace mavrel::domain::repository {

// Storage of one kind of record, each kept in its own row under its id.
// The contract of a kind adds its further operations and says what a
// delete takes with it.
template <class Record>
class RecordRepository {
 public:
  virtual ~RecordRepository() = default;

  // Inserts the record as a new row; on success sets `record.id`.
  virtual base::Error Create(const base::Context& ctx, Record& record) const = 0;
  // Writes every field but the id and created-at into the row with the
  // record's id; no row with it is no error.
  virtual base::Error Update(const base::Context& ctx, const Record& record) const = 0;
  // Deletes the row with the id; no row with it is no error.
  virtual base::Error Delete(const base::Context& ctx, int64_t id) const = 0;
  // The stored record, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<Record>> FindById(const base::Context& ctx,
                                                       int64_t id) const = 0;
};

}  // namespace mavrel::domain::repository
