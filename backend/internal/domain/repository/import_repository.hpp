#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/category.hpp"
#include "domain/entity/transaction.hpp"

namespace mavrel::domain::repository {

// What a file said of an imported entry beyond the entry itself, kept
// beside it so that rules can match it later: the layout's name and the
// bill's own columns (empty where the file has none).
struct ImportOrigin {
  std::string layout;
  std::string counterparty;
  std::string item;
  std::string payment;
  std::string order;
  std::string bill_category;
};

// An entry to import, where it came from and, when its category is one of
// the batch's new ones, that category's index in the batch.
struct ImportEntry {
  entity::Transaction txn;
  std::optional<size_t> new_category;
  ImportOrigin origin;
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

// A stored entry an import wrote, with what its file said of it.
struct ImportedEntry {
  entity::Transaction txn;
  ImportOrigin origin;
};

// A stored entry that a row of another source resembles.
struct Resembling {
  int64_t id = 0;
  entity::Time happened_at;
  int64_t amount = 0;
  std::string note;
  bool same_order = false;  // the stored entry's order number is the row's own
};

// How far apart a row and a stored entry it resembles may have happened.
inline constexpr int64_t kResemblingSeconds = 10 * 60;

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
  // For each entry, the stored entry it resembles: one not imported from the
  // layout `layout` (from another, or entered by hand), of the same type and
  // amount, that happened within kResemblingSeconds of it in the same
  // offset. One with the entry's order number wins, else the nearest in
  // time; nullopt for none.
  virtual base::Result<std::vector<std::optional<Resembling>>> FindResembling(
      const base::Context& ctx, std::span<const ImportEntry* const> entries,
      std::string_view layout) const = 0;
  // Inserts the categories, then the entries of every batch in order, in one
  // database transaction: on any failure, or once `ctx` is cancelled, nothing
  // is written. Sets the ids of the categories and of each batch's entries
  // before asking for the next batch; an entry with `new_category` (an index
  // into `categories`) gets that category's id. Each entry's origin is
  // stored beside it. Under the context of a WriteTransaction run it joins
  // that transaction, which then commits or rolls back all of it.
  virtual base::Error InsertAll(const base::Context& ctx, std::vector<entity::Category>& categories,
                                const ImportBatches& batches) const = 0;

  // Hands every stored entry an import wrote whose happened-at lies within
  // [start, end] (compared as stored text; an absent bound is open) to
  // `visit`, oldest first.
  virtual base::Error ForEachImported(
      const base::Context& ctx, const std::optional<entity::Time>& start,
      const std::optional<entity::Time>& end,
      const std::function<void(ImportedEntry&& entry)>& visit) const = 0;
  // For each key, whether a stored transfer was written from the row of
  // that key (NeutralRow's key) of a file of layout `layout`. A transfer
  // deleted since counts as none.
  virtual base::Result<std::vector<bool>> FindImportedTransfers(
      const base::Context& ctx, std::string_view layout,
      std::span<const std::string> keys) const = 0;
  // Notes that the transfer `transfer_id` was written from the row `key` of
  // a file of layout `layout`.
  virtual base::Error NoteImportedTransfer(const base::Context& ctx, int64_t transfer_id,
                                           std::string_view layout, std::string_view key) const = 0;

  // Books the entries `ids` under `category_id`, setting their updated-at.
  virtual base::Error SetCategory(const base::Context& ctx, std::span<const int64_t> ids,
                                  int64_t category_id, const entity::Time& updated_at) const = 0;
};

}  // namespace mavrel::domain::repository
