/*
 * Declares the SQLite side of the import contract: telling which rows are already stored, writing
 * an import with its new categories, and reading back or re-filing what imports wrote. The
 * definitions are spread over several sources, all working through one database handle held by
 * reference, which must therefore outlive this object.
 */
#pragma once

#include "domain/repository/import_repository.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::repository {

// Imports over SQLite: each call holds the connection for its whole run and
// reuses one prepared statement for all rows.
class ImportRepo final : public domain::repository::ImportRepository {
 public:
  explicit ImportRepo(db::Database& db) : db_(db) {}

  base::Result<std::vector<bool>> FindStored(
      const base::Context& ctx, std::span<const domain::entity::Transaction* const> entries,
      domain::repository::Sameness sameness) const override;
  // Writes the new ids back into `categories` and, through the batches' pointers, into the
  // entries, so both must stay alive during the call.
  base::Error InsertAll(const base::Context& ctx, std::vector<domain::entity::Category>& categories,
                        const domain::repository::ImportBatches& batches) const override;
  // In imported_entries.cpp.
  base::Result<std::vector<std::optional<domain::repository::Resembling>>> FindResembling(
      const base::Context& ctx, std::span<const domain::repository::ImportEntry* const> entries,
      std::string_view layout) const override;
  // Both bounds are inclusive, and an absent one leaves that side open.
  base::Error ForEachImported(
      const base::Context& ctx, const std::optional<domain::entity::Time>& start,
      const std::optional<domain::entity::Time>& end,
      const std::function<void(domain::repository::ImportedEntry&& entry)>& visit) const override;
  // In imported_transfers.cpp.
  base::Result<std::vector<bool>> FindImportedTransfers(
      const base::Context& ctx, std::string_view layout,
      std::span<const std::string> keys) const override;
  base::Error NoteImportedTransfer(const base::Context& ctx, int64_t transfer_id,
                                   std::string_view layout, std::string_view key) const override;
  // Opens no transaction of its own and stops at the first id that fails; a caller needing all or
  // nothing runs it inside one.
  base::Error SetCategory(const base::Context& ctx, std::span<const int64_t> ids,
                          int64_t category_id,
                          const domain::entity::Time& updated_at) const override;

 private:
  db::Database& db_;
};

}  // namespace mavrel::infrastructure::repository
