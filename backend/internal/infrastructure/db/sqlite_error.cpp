/*
 * Builds one text from SQLite's general wording for a code and the handle's latest message, then
 * picks the error it wraps.
 */
#include "infrastructure/db/sqlite_error.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <string>

namespace mavrel::infrastructure::db {

const base::Error& ErrForeignKey() {
  static const base::Error kErr = base::Error::New("FOREIGN KEY constraint failed");
  return kErr;
}

const base::Error& ErrIntegerOverflow() {
  static const base::Error kErr = base::Error::New("integer overflow");
  return kErr;
}

base::Error SqliteError(sqlite3* handle, int code) {
  const std::string general = sqlite3_errstr(code);
  const std::string detail = sqlite3_errmsg(handle);
  // An extended busy code such as 517 is not equal to 5 and gets no suffix.
  const char* busy = code == SQLITE_BUSY ? " (SQLITE_BUSY)" : "";
  std::string text = general == detail ? fmt::format("{} ({}){}", general, code, busy)
                                       : fmt::format("{}: {} ({}){}", general, detail, code, busy);
  // This is an extended code (787). With extended result codes off, SQLite reports plain 19, which
  // would not match here.
  if (code == SQLITE_CONSTRAINT_FOREIGNKEY)
    return base::Error::Wrap(ErrForeignKey(), std::move(text));
  // SQLite gives this failure no code of its own, only its message.
  if (code == SQLITE_ERROR && detail == "integer overflow")
    return base::Error::Wrap(ErrIntegerOverflow(), std::move(text));
  return base::Error::New(std::move(text));
}

}  // namespace mavrel::infrastructure::db
