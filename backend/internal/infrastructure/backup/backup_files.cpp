/*
 * Copies the live database into a temporary file inside the backup folder, then either keeps or
 * streams it. A backup is checked under a ".part" name and renamed only when it passes, so its
 * final name never stands for a half-written copy. A download takes the same copying step without
 * the check, passes the file to the sink in chunks and removes it.
 */
#include "infrastructure/backup/backup_files.hpp"

#include <fmt/format.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "infrastructure/db/file_copy.hpp"

namespace mavrel::infrastructure::backup {
namespace {

namespace fs = std::filesystem;
using base::Error;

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

// A copy of a damaged database would push the older, sound backups out of
// the folder one day after another; such a copy is refused instead.
Error CheckCopy(const std::string& path) {
  // Two ways to fail: the check could not be run, or it ran and its text is something other than
  // "ok".
  auto verdict = db::QuickCheckFile(path);
  if (!verdict) return verdict.error();
  if (*verdict != "ok") return Error::New("副本未通过完整性检查: " + *verdict);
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
  // A missing file is the usual case and no error for remove, so `ec` is not read.
  fs::remove(Path(path), ec);
  return db::CopyDatabaseFile(database_, path);
}

base::Result<std::vector<std::string>> BackupFiles::List() const {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(Path(folder_), ec);
  // Before the first backup there is no folder, which counts as an empty list. Otherwise names
  // come back unfiltered and in no set order, a ".part" file of a running copy among them.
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
  // Kept beside the final file so that the rename stays within one file system.
  const std::string part = final_path + ".part";
  Error err = CopyTo(part);
  if (!err) err = CheckCopy(part);
  std::error_code ec;
  if (!err) {
    fs::rename(Path(part), Path(final_path), ec);
    if (ec) err = FileError("rename", part, ec);
  }
  // Reusing `ec` is harmless, as `err` already holds the first failure's text.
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
  // The atomic counter gives streams running at once on this object different files:
  // ".download-0.part", then ".download-1.part".
  const std::string path = PathOf(fmt::format(".download-{}.part", downloads_++));
  Error err = CopyTo(path);
  if (!err) {
    std::ifstream in(Path(path), std::ios::binary);
    std::array<char, kChunkBytes> chunk;
    // The last read may come up short and end the loop, yet its bytes still count: 163840 bytes
    // reach the sink as 65536, 65536 and 32768.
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
