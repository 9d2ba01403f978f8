#pragma once

#include "base/error.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

// The error for a SQLite call on `handle` that returned `code`:
// "%s: %s (%d)%s" with the code's general text, the connection's detailed
// message and the code, or "%s (%d)%s" when both texts agree; the last part
// is " (SQLITE_BUSY)" for code 5 exactly.
base::Error sqliteError(sqlite3* handle, int code);

}  // namespace mavrel::infrastructure::db
