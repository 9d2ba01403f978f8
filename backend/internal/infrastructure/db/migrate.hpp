#pragma once

#include <string_view>

#include "base/error.hpp"
#include "infrastructure/db/database.hpp"

namespace mavrel::infrastructure::db {

// The schema: three tables and two indexes, every statement IF NOT EXISTS.
extern const std::string_view kSchema;

// Runs kSchema as one execution. The first failing statement ends the run
// and its SQLite error is returned unchanged; the statements before it stay
// done. Existing tables are not looked at, so a second run changes nothing.
base::Error Migrate(Database& db);

}  // namespace mavrel::infrastructure::db
