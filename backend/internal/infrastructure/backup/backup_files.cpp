#include "infrastructure/backup/backup_files.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>

#include "infrastructure/db/sqlite_error.hpp"
#include "infrastructure/db/statement.hpp"

namespace mavrel::infrastructure::backup {
namespace {

namespace fs = std::filesystem;
using base::Error;

constexpr int kBusyTimeoutMs = 5000;
constexpr size_t kChunkBytes = 64 * 1024;

// Paths are UTF-8 everywhere in the program; std::filesystem takes them as
// such only through char8_t.
fs::path Path(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

Error FileError(std::string_view what, const std::string& path, const std::error_code& ec) {
  return Error::New(fmt::format("{} {}: {}", what, path, ec.message()));
}

struct CloseConnection {
  void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

base::Result<Connection> OpenFile(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection handle(raw);
  if (rc != SQLITE_OK) {
    if (!handle) return base::Fail(Error::New(sqlite3_errstr(rc)));
    return base::Fail(db::SqliteError(handle.get(), rc));
  }
  sqlite3_extended_result_codes(handle.get(), 1);
  sqlite3_busy_timeout(handle.get(), kBusyTimeoutMs);
  return handle;
}

// A copy of a damaged database would push the older, sound backups out of
// the folder one day after another; such a copy is refused instead.
Error CheckCopy(const std::string& path) {
  auto copy = OpenFile(path, SQLITE_OPEN_READONLY);
  if (!copy) return copy.error();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(copy->get(), "PRAGMA quick_check", -1, &raw, nullptr);
  db::StmtPtr check(raw);
  if (rc != SQLITE_OK) return db::SqliteError(copy->get(), rc);
  // "ok", or the faults found, one per row; the first few tell enough.
  std::string verdict;
  for (int row = 0; row < 3 && (rc = sqlite3_step(check.get())) == SQLITE_ROW; ++row) {
    if (row > 0) verdict += "; ";
    verdict += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db::SqliteError(copy->get(), rc);
  if (verdict != "ok") return Error::New("副本未通过完整性检查: " + verdict);
  return {};
}

}  // namespace

BackupFiles::BackupFiles(std::string database, std::string folder)
    : database_(std::move(database)), folder_(std::move(folder)) {}

std::string BackupFiles::PathOf(const std::string& name) const {
  return Utf8(Path(folder_) / Path(name));
}

Error BackupFiles::MakeFolder() const {
  std::error_code ec;
  fs::create_directories(Path(folder_), ec);
  if (ec) return FileError("create", folder_, ec);
  return {};
}

Error BackupFiles::CopyTo(const std::string& path) const {
  // What a crash may have left under this name is no database to copy into.
  std::error_code ec;
  fs::remove(Path(path), ec);
  auto source = OpenFile(database_, SQLITE_OPEN_READWRITE);
  if (!source) return source.error();
  auto target = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!target) return target.error();
  sqlite3_backup* copy = sqlite3_backup_init(target->get(), "main", source->get(), "main");
  if (copy == nullptr) return db::SqliteError(target->get(), sqlite3_errcode(target->get()));
  // All pages in one step: one read transaction, hence one snapshot.
  const int rc = sqlite3_backup_step(copy, -1);
  sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return db::SqliteError(target->get(), rc);
  // The copy carries the live file's WAL mark; a backup is one file that
  // opens without -wal and -shm files beside it.
  const int mode =
      sqlite3_exec(target->get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  if (mode != SQLITE_OK) return db::SqliteError(target->get(), mode);
  return {};
}

base::Result<std::vector<std::string>> BackupFiles::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(Path(folder_), ec);
  if (ec == std::errc::no_such_file_or_directory) return names;
  if (ec) return base::Fail(FileError("list", folder_, ec));
  for (const fs::directory_entry& entry : it) {
    names.push_back(Utf8(entry.path().filename()));
  }
  return names;
}

Error BackupFiles::Write(const std::string& name) const {
  if (auto err = MakeFolder()) return err;
  const std::string final_path = PathOf(name);
  const std::string part = final_path + ".part";
  Error err = CopyTo(part);
  if (!err) err = CheckCopy(part);
  std::error_code ec;
  if (!err) {
    fs::rename(Path(part), Path(final_path), ec);
    if (ec) err = FileError("rename", part, ec);
  }
  if (err) fs::remove(Path(part), ec);
  return err;
}

Error BackupFiles::Remove(const std::string& name) const {
  std::error_code ec;
  fs::remove(Path(PathOf(name)), ec);
  if (ec) return FileError("remove", PathOf(name), ec);
  return {};
}

Error BackupFiles::Stream(const std::function<Error(std::string_view)>& sink) const {
  if (auto err = MakeFolder()) return err;
  const std::string path = PathOf(fmt::format(".download-{}.part", downloads_++));
  Error err = CopyTo(path);
  if (!err) {
    std::ifstream in(Path(path), std::ios::binary);
    std::array<char, kChunkBytes> chunk;
    while (!err && in) {
      in.read(chunk.data(), chunk.size());
      if (in.gcount() > 0) err = sink(std::string_view(chunk.data(), in.gcount()));
    }
    if (!err && in.bad()) err = Error::New("read " + path);
  }
  std::error_code ec;
  fs::remove(Path(path), ec);
  return err;
}

}  // namespace mavrel::infrastructure::backup
