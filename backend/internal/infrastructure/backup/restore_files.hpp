#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "domain/repository/restore_store.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::backup {

// Restores the live database from uploaded backup files. Each upload is
// written to a temporary file beside the database (so the copy stays on one
// disk), checked and prepared there, and removed afterwards.
class RestoreFiles final : public domain::repository::RestoreStore {
 public:
  // `live` is the open database of the file `database` (a UTF-8 path).
  RestoreFiles(db::Database& live, std::string database);

  base::Result<domain::repository::LedgerFacts> Inspect(std::string_view bytes) const override;
  base::Result<std::unique_ptr<domain::repository::StagedLedger>> Stage(
      std::string_view bytes) const override;

 private:
  // A fresh temporary path beside the database.
  std::string TemporaryPath() const;

  db::Database& live_;
  std::string database_;
  mutable std::atomic<uint64_t> uploads_{0};  // numbers the temporary files
};

}  // namespace mavrel::infrastructure::backup
