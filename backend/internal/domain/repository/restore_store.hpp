#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace mavrel::domain::repository {

// What a candidate ledger file holds.
struct LedgerFacts {
  int64_t entries = 0;
  int64_t categories = 0;
  std::optional<std::string> newest;  // the newest entry's happened_at as stored
  int64_t version = 0;                // the version of its derived tables
};

// Why a candidate file is refused; each value is made once and classified
// by identity.
inline const base::Error& ErrNotDatabaseFile() {
  static const base::Error err = base::Error::New("文件不是 SQLite 数据库");
  return err;
}
inline const base::Error& ErrDamagedFile() {
  static const base::Error err = base::Error::New("备份文件已损坏，无法恢复");
  return err;
}
inline const base::Error& ErrNotLedgerFile() {
  static const base::Error err = base::Error::New("文件不是 Mavrel 的备份");
  return err;
}

// A candidate file that passed the checks and is ready to take the live
// ledger's place; whatever it keeps on disk goes with it.
class StagedLedger {
 public:
  virtual ~StagedLedger() = default;

  virtual const LedgerFacts& Facts() const = 0;
  // Replaces the live ledger's whole content with this file's in one step,
  // the derived tables brought up to date. Callers keep every other use of
  // the ledger away while it runs.
  virtual base::Error ReplaceLive() const = 0;
};

// Restoring the ledger from the bytes of a backup file.
class RestoreStore {
 public:
  virtual ~RestoreStore() = default;

  // The facts of the file `bytes`; ErrNotDatabaseFile, ErrDamagedFile or
  // ErrNotLedgerFile when it cannot be restored.
  virtual base::Result<LedgerFacts> Inspect(std::string_view bytes) const = 0;
  // Checks `bytes` as Inspect does and prepares them for ReplaceLive; the
  // live ledger is not touched.
  virtual base::Result<std::unique_ptr<StagedLedger>> Stage(std::string_view bytes) const = 0;
};

}  // namespace mavrel::domain::repository
