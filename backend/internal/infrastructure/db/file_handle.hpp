#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "base/error.hpp"
#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::db {

// A connection of its own to a database file, for copies and checks of
// whole files; closed on destruction.
struct CloseConnection {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Handle = std::unique_ptr<sqlite3, CloseConnection>;

// Opens `path` with `flags`, extended result codes on and a busy timeout of
// five seconds.
inline base::Result<Handle> OpenFile(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Handle handle(raw);
  if (rc != SQLITE_OK) {
    if (!handle) return base::Fail(base::Error::New(sqlite3_errstr(rc)));
    return base::Fail(SqliteError(handle.get(), rc));
  }
  sqlite3_extended_result_codes(handle.get(), 1);
  sqlite3_busy_timeout(handle.get(), 5000);
  return handle;
}

}  // namespace mavrel::infrastructure::db
