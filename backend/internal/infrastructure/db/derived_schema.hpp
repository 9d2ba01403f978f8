#pragma once

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// Adds what the file holds beside the tables and indexes of kSchema: the
// month and day totals of the entries, two indexes for range reads, the note
// index, and the triggers on transactions that keep them right. A file
// without them (its user_version below 1) gets them, built from its rows, in
// one transaction; true when that happened. A file that has them is left as
// it is after one PRAGMA read. kSchema must have run.
base::Result<bool> AddDerived(Database& db);

}  // namespace mavrel::infrastructure::db
