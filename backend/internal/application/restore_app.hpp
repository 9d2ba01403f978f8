#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "application/backup_app.hpp"
#include "base/error.hpp"
#include "domain/repository/restore_store.hpp"

namespace mavrel::application {

// What a restore did.
struct RestoreOutcome {
  int64_t entries = 0;
  int64_t categories = 0;
  std::string backup;  // the name of the backup of the ledger it replaced
};

// Replacing the ledger with a backup file sent by the person. A file that
// fails a check (ErrNotDatabaseFile, ErrDamagedFile, ErrNotLedgerFile) leaves
// everything as it was.
class RestoreApp {
 public:
  RestoreApp(const domain::repository::RestoreStore& store, const BackupApp& backups)
      : store_(store), backups_(backups) {}

  // What the file holds.
  base::Result<domain::repository::LedgerFacts> Preview(std::string_view bytes) const {
    return store_.Inspect(bytes);
  }
  // Checks and prepares the file; the ledger is not touched yet.
  base::Result<std::unique_ptr<domain::repository::StagedLedger>> Stage(
      std::string_view bytes) const {
    return store_.Stage(bytes);
  }
  // Saves the ledger as a backup, then replaces it with `staged`. Nothing is
  // replaced when the backup fails. The caller keeps every other use of the
  // ledger away while it runs.
  base::Result<RestoreOutcome> Replace(const domain::repository::StagedLedger& staged) const;

 private:
  const domain::repository::RestoreStore& store_;
  const BackupApp& backups_;
};

}  // namespace mavrel::application
