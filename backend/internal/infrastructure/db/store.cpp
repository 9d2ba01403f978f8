#include "infrastructure/db/store.hpp"

#include <sqlite3.h>

#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using base::Error;
using base::Fail;

// Run on the new connection in this order; the busy timeout comes first.
constexpr const char* kSettings[] = {
    "pragma busy_timeout(5000)",
    "pragma foreign_keys(1)",
    "pragma journal_mode(WAL)",
};

Error ping(Database& db) {
  const Context background;
  for (const char* setting : kSettings) {
    if (auto done = db.Exec(background, setting); !done) return done.error();
  }
  int64_t one = 0;
  return db.QueryRow(background, "select 1").Scan(one);
}

}  // namespace

base::Result<std::unique_ptr<Store>> Open(const std::string& path) {
  // A plain file name, not a URI: a path holding "#" or "%41" names itself.
  // SQLite may be built to read every name that begins with "file:" as a
  // URI; "./" in front keeps such a relative name plain.
  const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
  sqlite3* handle = nullptr;
  const int rc =
      sqlite3_open_v2(name.c_str(), &handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (handle == nullptr) {
    return Fail(Error::Wrap(Error::New(sqlite3_errstr(rc)),
                            std::string("open sqlite: ") + sqlite3_errstr(rc)));
  }
  sqlite3_extended_result_codes(handle, 1);
  auto db = std::make_unique<Database>(handle);
  Error err;
  if (rc != SQLITE_OK) {
    err = SqliteError(handle, rc);
  } else {
    err = ping(*db);
  }
  if (err) {
    db->Close();
    return Fail(Error::Wrap(err, "ping sqlite: " + err.Text()));
  }
  return std::make_unique<Store>(std::move(db));
}

}  // namespace mavrel::infrastructure::db
