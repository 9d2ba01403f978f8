#include "infrastructure/db/ledger_file.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "infrastructure/db/connection.hpp"
#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/db/file_handle.hpp"
#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Error;
using domain::repository::ErrDamagedFile;
using domain::repository::ErrNotDatabaseFile;
using domain::repository::ErrNotLedgerFile;
using domain::repository::LedgerFacts;

// The columns of kSchema's tables that the program reads and writes.
struct TableColumns {
  std::string_view table;
  std::array<std::string_view, 8> columns;
};
constexpr std::array<TableColumns, 2> kLedgerTables = {{
    {"categories",
     {"id", "name", "type", "parent_id", "sort_order", "icon", "created_at", "updated_at"}},
    {"transactions",
     {"id", "type", "amount", "category_id", "note", "happened_at", "created_at", "updated_at"}},
}};

constexpr std::string_view kFacts =
    "SELECT (SELECT COUNT(*) FROM transactions), (SELECT COUNT(*) FROM categories),"
    " (SELECT MAX(happened_at) FROM transactions), (SELECT user_version FROM pragma_user_version)";

base::Result<StmtPtr> Prepare(sqlite3* file, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(file, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  StmtPtr stmt(raw);
  if (rc != SQLITE_OK) return base::Fail(SqliteError(file, rc));
  return stmt;
}

// A file that is no database, or whose pages SQLite finds broken, is one of
// the refusals; any other failure is returned as it is.
Error Classify(sqlite3* file, int rc) {
  if ((rc & 0xff) == SQLITE_NOTADB) return ErrNotDatabaseFile();
  if ((rc & 0xff) == SQLITE_CORRUPT) return ErrDamagedFile();
  return SqliteError(file, rc);
}

Error MapIntoMemory(sqlite3* file) {
  const int rc = sqlite3_exec(file, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? Error() : Classify(file, rc);
}

Error CheckIntegrity(sqlite3* file) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(file, "PRAGMA integrity_check(1)", -1, &raw, nullptr);
  StmtPtr check(raw);
  if (rc != SQLITE_OK) return Classify(file, rc);
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return Classify(file, rc);
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (verdict == nullptr || std::string_view(verdict) != "ok") return ErrDamagedFile();
  return {};
}

Error CheckTables(sqlite3* file) {
  auto names = Prepare(file, "SELECT name FROM pragma_table_info(?)");
  if (!names) return names.error();
  for (const TableColumns& wanted : kLedgerTables) {
    sqlite3_reset(names->get());
    sqlite3_bind_text(names->get(), 1, wanted.table.data(), static_cast<int>(wanted.table.size()),
                      SQLITE_STATIC);
    std::set<std::string, std::less<>> present;
    int rc;
    while ((rc = sqlite3_step(names->get())) == SQLITE_ROW) {
      present.emplace(reinterpret_cast<const char*>(sqlite3_column_text(names->get(), 0)));
    }
    if (rc != SQLITE_DONE) return Classify(file, rc);
    for (const std::string_view column : wanted.columns) {
      if (!present.contains(column)) return ErrNotLedgerFile();
    }
  }
  return {};
}

base::Result<LedgerFacts> ReadFacts(sqlite3* file) {
  auto facts = Prepare(file, kFacts);
  if (!facts) return base::Fail(facts.error());
  const int rc = sqlite3_step(facts->get());
  if (rc != SQLITE_ROW) return base::Fail(Classify(file, rc));
  LedgerFacts out;
  out.entries = sqlite3_column_int64(facts->get(), 0);
  out.categories = sqlite3_column_int64(facts->get(), 1);
  if (const auto* newest = sqlite3_column_text(facts->get(), 2)) {
    out.newest = reinterpret_cast<const char*>(newest);
  }
  out.version = sqlite3_column_int64(facts->get(), 3);
  return out;
}

// The uploaded file is a scratch copy, thrown away if anything fails: it
// is rebuilt without a journal or syncs, and given the live file's page
// size, since SQLite's online backup cannot copy pages of another size
// into a file in WAL mode. A cache of 8 MiB: the index builds sort in runs
// of the cache's size, and runs that fit the processor's caches sort
// twice as fast as one run of 64 MiB.
Error MakeScratch(Database& db, int64_t page_size) {
  const base::Context ctx;
  auto done = db.Exec(ctx,
                      "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                      "PRAGMA cache_size=-8192;");
  if (!done) return done.error();
  int64_t own_size = 0;
  if (Error err = db.QueryRow(ctx, "PRAGMA page_size").Scan(own_size)) return err;
  if (own_size == page_size) return {};
  done = db.Exec(ctx, fmt::format("PRAGMA page_size={}; VACUUM;", page_size));
  return done ? Error() : done.error();
}

}  // namespace

base::Result<LedgerFacts> InspectLedgerFile(const std::string& path) {
  auto file = OpenFile(path, SQLITE_OPEN_READONLY);
  if (!file) return base::Fail(file.error());
  // The check reads every page, the indexes' in their own order: mapped
  // into memory, they are read without a copy through the page cache.
  if (Error err = MapIntoMemory(file->get())) return base::Fail(err);
  if (Error err = CheckIntegrity(file->get())) return base::Fail(err);
  if (Error err = CheckTables(file->get())) return base::Fail(err);
  return ReadFacts(file->get());
}

base::Error PrepareLedgerFile(const std::string& path, Database& live) {
  const base::Context ctx;
  int64_t page_size = 0;
  if (Error err = live.QueryRow(ctx, "PRAGMA page_size").Scan(page_size)) return err;
  auto file = OpenFile(path, SQLITE_OPEN_READWRITE);
  if (!file) return file.error();
  // One connection of its own, no readers: the file is no one else's.
  Database db(std::make_unique<Connection>(file->release()), {});
  Error err = MakeScratch(db, page_size);
  if (!err) err = DropDerived(db);
  if (!err) err = Migrate(db);
  if (Error closed = db.Close(); !err) err = closed;
  return err;
}

base::Error ReplaceDatabaseFrom(Database& live, const std::string& source_path) {
  auto source = OpenFile(source_path, SQLITE_OPEN_READONLY);
  if (!source) return source.error();
  return live.WithWriter(base::Context(), [&](sqlite3* target) -> Error {
    sqlite3_backup* copy = sqlite3_backup_init(target, "main", source->get(), "main");
    if (copy == nullptr) return SqliteError(target, sqlite3_errcode(target));
    const int rc = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) return SqliteError(target, rc);
    return {};
  });
}

}  // namespace mavrel::infrastructure::db
