#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>

#include "interfaces/httpserver/handler.hpp"

namespace mavrel::interfaces::api {

// The answer to a request that met a restore running (503).
inline constexpr std::string_view kRestoringMessage = "正在恢复备份，请稍候";

// Keeps requests away from the ledger while a restore replaces it: a
// request waits for a running restore up to a short patience, then is
// answered 503; a restore waits until the requests inside have left, and
// new ones wait for it. Restores take turns. The restore request itself
// passes by the gate, as it takes it alone.
class RestoreGate {
 public:
  explicit RestoreGate(std::chrono::milliseconds patience = std::chrono::milliseconds(100))
      : patience_(patience) {}

  RestoreGate(const RestoreGate&) = delete;
  RestoreGate& operator=(const RestoreGate&) = delete;

  // `next` behind the gate; this object must outlive the result.
  httpserver::Handler Wrap(httpserver::Handler next) const;
  // Runs `work` with no request inside the gate.
  void RunAlone(const std::function<void()>& work) const;

 private:
  bool Enter() const;
  void Leave() const;

  const std::chrono::milliseconds patience_;
  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  mutable int inside_ = 0;          // guarded by mu_
  mutable bool restoring_ = false;  // guarded by mu_
};

}  // namespace mavrel::interfaces::api
