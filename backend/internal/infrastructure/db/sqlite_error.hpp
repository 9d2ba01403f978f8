#pragma once

#include "base/error.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

// The error for a SQLite call on `handle` that returned `code`:
// "<general text>: <detailed message> (<code>)", or "<general text> (<code>)"
// when both texts agree, followed by " (SQLITE_BUSY)" for code 5 exactly,
// e.g. "constraint failed: FOREIGN KEY constraint failed (787)".
// A foreign key failure wraps ErrForeignKey.
base::Error SqliteError(sqlite3* handle, int code);

// What a statement that broke a foreign key constraint wraps.
const base::Error& ErrForeignKey();

}  // namespace mavrel::infrastructure::db
