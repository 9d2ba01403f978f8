#pragma once

#include <string_view>

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// The schema: three tables and two indexes, every statement IF NOT EXISTS.
extern const std::string_view kSchema;

// What Migrate did to the file.
struct MigrateReport {
  // The file held the tables but not the derived objects, which were built
  // from its rows (see AddDerived).
  bool upgraded = false;
};

// Runs kSchema as one execution, then AddDerived. The first failing
// statement of kSchema ends the run and its SQLite error is returned
// unchanged; the statements before it stay done. Existing tables are not
// looked at, so a second run changes nothing. `report`, when given, says
// whether an existing file was upgraded.
base::Error Migrate(Database& db, MigrateReport* report = nullptr);

}  // namespace mavrel::infrastructure::db
