#pragma once

#include <memory>
#include <string>

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// The open database of the system. The entry owns it and closes it at the
// end; the repositories keep a reference to DB() for their whole life.
class Store {
 public:
  explicit Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Database& DB() { return *db_; }
  // Closes the connections; SQLite folds the write-ahead log back into the
  // file. Every later statement fails with ErrClosed.
  base::Error Close() { return db_->Close(); }

 private:
  std::unique_ptr<Database> db_;
};

// Opens (creating when absent) the SQLite file at `path`, taken as a plain
// file name, with extended result codes, busy_timeout(5000), foreign_keys(1)
// journal_mode(WAL) and synchronous(FULL), and pings it; then opens the
// reader connections the same way, each with mmap_size(1 GiB). Errors: "open sqlite: ..." when no
// connection handle can be made, "ping sqlite: ..." when opening, a setting
// or the ping fails.
base::Result<std::unique_ptr<Store>> Open(const std::string& path);

}  // namespace mavrel::infrastructure::db
