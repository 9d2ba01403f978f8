/*
 * Turns uploaded backup bytes into a numbered file beside the database and has the db functions
 * inspect it. Inspect stops at the facts and drops the file; Stage also prepares it against the
 * live database, then hands it to a StagedFile, whose ReplaceLive passes its path to the
 * replacement. The object holding the path deletes the file, so its lifetime decides how long the
 * upload stays on disk.
 */
#include "infrastructure/backup/restore_files.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "infrastructure/db/ledger_file.hpp"

namespace mavrel::infrastructure::backup {
namespace {

namespace fs = std::filesystem;
using base::Error;
using domain::repository::LedgerFacts;

fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// An uploaded file on disk, removed with what SQLite may have left beside it.
class UploadedFile {
 public:
  explicit UploadedFile(std::string path) : path_(std::move(path)) {}
  ~UploadedFile() {
    std::error_code ec;
    // The empty suffix is the upload itself. The error_code overload keeps a missing side file or
    // a failed removal from throwing out of the destructor.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      fs::remove(FsPath(path_ + suffix), ec);
    }
  }
  UploadedFile(const UploadedFile&) = delete;
  UploadedFile& operator=(const UploadedFile&) = delete;

  const std::string& path() const { return path_; }

  Error Write(std::string_view bytes) const {
    std::ofstream out(FsPath(path_), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream's buffer, so a write that fails only then still sets the state
    // tested next; a failed open shows up there too.
    out.close();
    if (!out) return Error::New("写入临时文件失败: " + path_);
    return {};
  }

 private:
  std::string path_;
};

class StagedFile final : public domain::repository::StagedLedger {
 public:
  StagedFile(db::Database& live, std::unique_ptr<UploadedFile> file, LedgerFacts facts)
      : live_(live), file_(std::move(file)), facts_(std::move(facts)) {}

  const LedgerFacts& Facts() const override { return facts_; }
  Error ReplaceLive() const override { return db::ReplaceDatabaseFrom(live_, file_->path()); }

 private:
  db::Database& live_;
  std::unique_ptr<UploadedFile> file_;
  LedgerFacts facts_;
};

}  // namespace

RestoreFiles::RestoreFiles(db::Database& live, std::string database)
    : live_(live), database_(std::move(database)) {}

std::string RestoreFiles::TemporaryPath() const {
  // fetch_add returns the old value: database "a.db" gives "a.db.restore-0.tmp", then
  // "a.db.restore-1.tmp", and concurrent calls on this object get different names.
  return fmt::format("{}.restore-{}.tmp", database_, uploads_.fetch_add(1));
}

base::Result<LedgerFacts> RestoreFiles::Inspect(std::string_view bytes) const {
  const UploadedFile file(TemporaryPath());
  if (Error err = file.Write(bytes)) return base::Fail(err);
  return db::InspectLedgerFile(file.path());
}

base::Result<std::unique_ptr<domain::repository::StagedLedger>> RestoreFiles::Stage(
    std::string_view bytes) const {
  auto file = std::make_unique<UploadedFile>(TemporaryPath());
  if (Error err = file->Write(bytes)) return base::Fail(err);
  auto facts = db::InspectLedgerFile(file->path());
  if (!facts) return base::Fail(facts.error());
  if (Error err = db::PrepareLedgerFile(file->path(), live_)) return base::Fail(err);
  return std::make_unique<StagedFile>(live_, std::move(file), std::move(*facts));
}

}  // namespace mavrel::infrastructure::backup
