#pragma once

#include <string>

#include "base/error.hpp"

namespace mavrel::infrastructure::db {

// Copies the SQLite file `source` into the file `target` (replaced when
// present) through SQLite's online backup on connections of their own, all
// pages in one step: one read transaction, hence one consistent snapshot,
// while the program's own connections stay free. The copy is left in
// rollback-journal mode, one file that opens without -wal and -shm files.
// Paths are UTF-8.
base::Error CopyDatabaseFile(const std::string& source, const std::string& target);

// SQLite's quick_check of the file at `path`, opened read-only: "ok", or the
// first few faults found, joined by "; ".
base::Result<std::string> QuickCheckFile(const std::string& path);

}  // namespace mavrel::infrastructure::db
