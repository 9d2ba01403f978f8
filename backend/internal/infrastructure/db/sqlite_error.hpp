#pragma once

#include "base/error.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

// The error for a SQLite call on `handle` that returned `code`:
// "<general text>: <detailed message> (<code>)", or "<general text> (<code>)"
// when both texts agree, followed by " (SQLITE_BUSY)" for code 5 exactly,
// e.g. "constraint failed: FOREIGN KEY constraint failed (787)".
// A foreign key failure wraps ErrForeignKey, a sum beyond the 64-bit range
// ErrIntegerOverflow.
base::Error SqliteError(sqlite3* handle, int code);

// What a statement that broke a foreign key constraint wraps.
const base::Error& ErrForeignKey();
// What a statement whose SUM (or other integer arithmetic) left the 64-bit
// range wraps.
const base::Error& ErrIntegerOverflow();

}  // namespace mavrel::infrastructure::db
