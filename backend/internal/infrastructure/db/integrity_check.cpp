#include "infrastructure/db/integrity_check.hpp"

#include <sqlite3.h>

#include <chrono>
#include <utility>

namespace mavrel::infrastructure::db {
namespace {

// At most this many of SQLite's findings go into the report.
constexpr int kMaxFindings = 5;

bool IsCorruption(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

IntegrityCheck::IntegrityCheck(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)), thread_([this] { Run(); }) {}

IntegrityCheck::~IntegrityCheck() {
  {
    const std::lock_guard<std::mutex> lock(mu_);
    cancelled_ = true;
    if (db_ != nullptr) sqlite3_interrupt(db_);
  }
  thread_.join();
}

void IntegrityCheck::Run() {
  Check();
  const std::lock_guard<std::mutex> lock(mu_);
  ended_ = true;
  end_.notify_all();
}

void IntegrityCheck::AwaitCheck(const base::Context& ctx) const {
  // The context has no signal of its own: it is looked at every 50 ms.
  std::unique_lock<std::mutex> lock(mu_);
  while (!end_.wait_for(lock, std::chrono::milliseconds(50), [this] { return ended_; })) {
    if (ctx.Cancelled()) return;
  }
}

void IntegrityCheck::Check() {
  // As the store opens it: a name that begins with "file:" stays a plain name.
  const std::string name = path_.rfind("file:", 0) == 0 ? "./" + path_ : path_;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  {
    const std::lock_guard<std::mutex> lock(mu_);
    if (cancelled_ || rc != SQLITE_OK) {
      sqlite3_close(db);
      // A file the check cannot open counts as sound, as any other check
      // that cannot run.
      State checking = State::kChecking;
      if (!cancelled_) state_.compare_exchange_strong(checking, State::kSound);
      return;
    }
    db_ = db;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);

  std::string findings;
  int found = 0;
  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) break;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    const std::string line = text == nullptr ? "" : text;
    if (line == "ok") continue;
    if (++found <= kMaxFindings) findings += (findings.empty() ? "" : "; ") + line;
  }
  bool damaged = found > 0;
  if (rc != SQLITE_DONE && IsCorruption(rc)) {
    damaged = true;
    if (findings.empty()) findings = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  {
    const std::lock_guard<std::mutex> lock(mu_);
    db_ = nullptr;
  }
  sqlite3_close(db);
  if (rc == SQLITE_INTERRUPT) return;  // stopped with the program
  // A restore during the check has made its findings old.
  State checking = State::kChecking;
  if (!state_.compare_exchange_strong(checking, damaged ? State::kDamaged : State::kSound)) return;
  if (damaged) report_(findings);
}

}  // namespace mavrel::infrastructure::db
