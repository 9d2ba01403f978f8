#include "infrastructure/db/sqlite_error.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <string>

namespace mavrel::infrastructure::db {

base::Error SqliteError(sqlite3* handle, int code) {
  const std::string general = sqlite3_errstr(code);
  const std::string detail = sqlite3_errmsg(handle);
  const char* busy = code == SQLITE_BUSY ? " (SQLITE_BUSY)" : "";
  if (general == detail) return base::Error::New(fmt::format("{} ({}){}", general, code, busy));
  return base::Error::New(fmt::format("{}: {} ({}){}", general, detail, code, busy));
}

}  // namespace mavrel::infrastructure::db
