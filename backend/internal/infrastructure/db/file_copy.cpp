/*
 * Copies a whole SQLite database through the backup API and runs SQLite's quick check on a file.
 * Both functions open their own handles from paths and report failures as errors.
 */
#include "infrastructure/db/file_copy.hpp"

#include <sqlite3.h>

#include <memory>

#include "infrastructure/db/file_handle.hpp"
#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Error;

}  // namespace

Error CopyDatabaseFile(const std::string& source_path, const std::string& target_path) {
  // Without SQLITE_OPEN_CREATE a missing source is an error, not a new empty database.
  auto source = OpenFile(source_path, SQLITE_OPEN_READWRITE);
  if (!source) return source.error();
  auto target = OpenFile(target_path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!target) return target.error();
  sqlite3_backup* copy = sqlite3_backup_init(target->get(), "main", source->get(), "main");
  if (copy == nullptr) return SqliteError(target->get(), sqlite3_errcode(target->get()));
  // -1 copies all pages in one step, so success is SQLITE_DONE, not SQLITE_OK.
  const int rc = sqlite3_backup_step(copy, -1);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return SqliteError(target->get(), rc);
  // The copy carries the live file's WAL mark.
  const int mode =
      sqlite3_exec(target->get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (mode != SQLITE_OK) return SqliteError(target->get(), mode);
  return {};
}

// Faults found are a normal result, so callers must compare the text with "ok".
base::Result<std::string> QuickCheckFile(const std::string& path) {
  auto file = OpenFile(path, SQLITE_OPEN_READONLY);
  if (!file) return base::Fail(file.error());
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(file->get(), "PRAGMA quick_check", -1, &raw, nullptr);
  StmtPtr check(raw);
  if (rc != SQLITE_OK) return base::Fail(SqliteError(file->get(), rc));
  // "ok", or the faults found, one per row; the first few tell enough.
  std::string verdict;
  for (int row = 0; row < 3 && (rc = sqlite3_step(check.get())) == SQLITE_ROW; ++row) {
    if (row > 0) verdict += "; ";
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  }
  // SQLITE_ROW means the loop stopped at its three rows, SQLITE_DONE that the rows ran out; with
  // other codes the partial verdict is dropped.
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return base::Fail(SqliteError(file->get(), rc));
  return verdict;
}

}  // namespace mavrel::infrastructure::db
