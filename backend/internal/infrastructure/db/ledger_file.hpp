#pragma once

#include <string>

#include "base/error.hpp"
#include "domain/repository/restore_store.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// Checks the SQLite file at `path`, opened read-only, as a ledger to
// restore: integrity_check, then the tables and columns of kSchema, then
// its facts. ErrNotDatabaseFile, ErrDamagedFile or ErrNotLedgerFile (from
// domain/repository/restore_store.hpp) when it fails a check.
base::Result<domain::repository::LedgerFacts> InspectLedgerFile(const std::string& path);

// Brings the checked ledger file at `path` to this version's schema, as
// Migrate does at start, its derived objects rebuilt from its rows whatever
// its user_version says, and to the page size of `live`. The file is
// changed without a journal: a failure leaves it fit only to be removed.
base::Error PrepareLedgerFile(const std::string& path, Database& live);

// Replaces the whole content of `live` with the SQLite file at `source`
// through SQLite's online backup into the writer connection, all pages in
// one step: readers see the old content or the new, never a mix.
base::Error ReplaceDatabaseFrom(Database& live, const std::string& source);

}  // namespace mavrel::infrastructure::db
