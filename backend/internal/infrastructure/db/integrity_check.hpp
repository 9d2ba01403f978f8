#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "domain/store_health.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

// Runs SQLite's quick_check over the database file on a connection and a
// thread of its own, so that the start never waits for it. A damaged file
// (findings other than "ok", or SQLite reporting corruption) is reported
// once through `report` with SQLite's findings, and Current() says so from
// then on. A check that cannot run for any other reason counts as sound.
class IntegrityCheck final : public domain::StoreHealth {
 public:
  using Report = std::function<void(const std::string& findings)>;

  // Starts the check of the file at `path`. `report` runs on the check's thread.
  IntegrityCheck(std::string path, Report report);
  // Interrupts a check that is still running and waits for its thread.
  ~IntegrityCheck() override;

  IntegrityCheck(const IntegrityCheck&) = delete;
  IntegrityCheck& operator=(const IntegrityCheck&) = delete;

  State Current() const override { return state_.load(); }
  void AwaitCheck(const base::Context& ctx) const override;
  void MarkRestored() override { state_ = State::kSound; }

 private:
  // Check, then records its end and wakes AwaitCheck.
  void Run();
  void Check();

  const std::string path_;
  const Report report_;
  std::atomic<State> state_{State::kChecking};
  mutable std::mutex mu_;  // guards db_ against the interrupt, and ended_
  sqlite3* db_ = nullptr;  // the check's own connection while it runs
  bool cancelled_ = false;
  bool ended_ = false;
  mutable std::condition_variable end_;  // with mu_, signalled once ended_
  std::thread thread_;                   // last: starts once the rest is ready
};

}  // namespace mavrel::infrastructure::db
