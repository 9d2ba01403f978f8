#pragma once

#include <cstdint>

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// Adds what the file holds beside the tables and indexes of kSchema: the
// month, day and all-time totals of the entries, each category's newest
// entry, two indexes for range reads, the note index, counts of the
// changes to categories and to entries, and the triggers that keep them
// right. The file's user_version counts the versions of these objects it
// holds; the missing ones are added and built
// from its rows in one transaction; true when that happened. A file that
// has them all is left as it is after one PRAGMA read. kSchema must have run.
base::Result<bool> AddDerived(Database& db);

// The user_version of a file that holds every version of these objects.
int64_t LatestDerivedVersion();

// Removes every object AddDerived adds and sets user_version to 0, in one
// transaction, so that the next AddDerived builds them all afresh from the
// rows: for a file whose derived objects cannot be trusted.
base::Error DropDerived(Database& db);

}  // namespace mavrel::infrastructure::db
