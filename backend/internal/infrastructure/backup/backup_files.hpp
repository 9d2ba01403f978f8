#pragma once

#include <atomic>
#include <string>

#include "domain/repository/backup_store.hpp"

namespace mavrel::infrastructure::backup {

// Backups as SQLite files in a folder. Each copy is taken through SQLite's
// online backup on a connection of its own, in one step, so it is one
// consistent snapshot and the program's own connections stay free. A copy
// for the folder must also pass SQLite's quick_check.
class BackupFiles final : public domain::repository::BackupStore {
 public:
  // `database` is the live database file, `folder` where backups go; both
  // UTF-8 paths.
  BackupFiles(std::string database, std::string folder);

  base::Result<std::vector<std::string>> List() const override;
  base::Error Write(const std::string& name) const override;
  base::Error Remove(const std::string& name) const override;
  base::Error Stream(const std::function<base::Error(std::string_view)>& sink) const override;
  std::string PathOf(const std::string& name) const override;

 private:
  // Copies the database into the file `path`, replacing it.
  base::Error CopyTo(const std::string& path) const;
  base::Error MakeFolder() const;

  std::string database_;
  std::string folder_;
  mutable std::atomic<uint64_t> downloads_{0};  // numbers the temporary files
};

}  // namespace mavrel::infrastructure::backup
