#include "infrastructure/db/store.hpp"

#include <sqlite3.h>

#include <span>

#include "infrastructure/db/log_write_buffer.hpp"
#include "infrastructure/db/sqlite_error.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Error;
using base::Fail;
using base::Result;

// Run on every new connection in this order; the busy timeout comes first.
// Commits are synced to disk before they are reported (synchronous FULL).
constexpr const char* kSettings[] = {
    "pragma busy_timeout(5000)",
    "pragma foreign_keys(1)",
    "pragma journal_mode(WAL)",
    "pragma synchronous(FULL)",
};
// The writer keeps more pages than SQLite's 2 MiB: a write of many rows by
// date (a year of a rule's entries) touches a page of each date index per
// day, and with the small cache it reads them again for every statement.
constexpr const char* kWriterSettings[] = {
    "pragma cache_size(-16384)",
};
// Readers map the file into memory: counts and scans of a large file read
// pages without copying them through the page cache.
constexpr const char* kReaderSettings[] = {
    "pragma mmap_size(1073741824)",
};
// Enough readers that one long query never holds up the short ones.
constexpr int kReaders = 4;

// A connection to `name` with the settings applied and pinged. Errors as
// for Open.
Result<std::unique_ptr<Connection>> Connect(const std::string& name,
                                            std::span<const char* const> extra) {
  sqlite3* handle = nullptr;
  // No mutex inside SQLite: a connection is used by one thread at a time,
  // whoever holds its lease, so every column read need not lock.
  const int rc = sqlite3_open_v2(name.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 LogWriteBufferVfs());
  if (handle == nullptr) {
    return Fail(Error::Wrap(Error::New(sqlite3_errstr(rc)),
                            std::string("open sqlite: ") + sqlite3_errstr(rc)));
  }
  sqlite3_extended_result_codes(handle, 1);
  auto conn = std::make_unique<Connection>(handle);
  Error err = rc == SQLITE_OK ? Error() : SqliteError(handle, rc);
  for (const char* setting : kSettings) {
    if (err) break;
    if (auto done = conn->Exec(setting, {}); !done) err = done.error();
  }
  for (const char* setting : extra) {
    if (err) break;
    if (auto done = conn->Exec(setting, {}); !done) err = done.error();
  }
  if (!err) {
    if (auto done = conn->Exec("select 1", {}); !done) err = done.error();
  }
  if (err) {
    conn->Close();
    return Fail(Error::Wrap(err, "ping sqlite: " + err.Text()));
  }
  return conn;
}

// SQLite counts its memory in use under one process-wide mutex on every
// allocation, which the readers of parallel requests would queue on. Nothing
// here reads those counts. The setting takes effect only before SQLite is
// first used, so it is made once, before the first connection.
void TurnOffMemoryCounts() {
  static const int once = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)once;
}

}  // namespace

Result<std::unique_ptr<Store>> Open(const std::string& path) {
  // A plain file name, not a URI: a path holding "#" or "%41" names itself.
  // SQLite may be built to read every name that begins with "file:" as a
  // URI; "./" in front keeps such a relative name plain.
  const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
  TurnOffMemoryCounts();
  auto writer = Connect(name, kWriterSettings);
  if (!writer) return Fail(writer.error());
  // The readers open the file the writer opened, by its full name. A
  // database in memory or in a temporary file exists for its one
  // connection only: the writer then answers the reads too.
  const std::string file = sqlite3_db_filename((*writer)->handle(), "main");
  std::vector<std::unique_ptr<Connection>> readers;
  for (int i = 0; !file.empty() && i < kReaders; ++i) {
    auto reader = Connect(file, kReaderSettings);
    if (!reader) return Fail(reader.error());
    readers.push_back(std::move(*reader));
  }
  return std::make_unique<Store>(
      std::make_unique<Database>(std::move(*writer), std::move(readers)));
}

}  // namespace mavrel::infrastructure::db
