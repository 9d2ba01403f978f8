/*
 * Counts the requests inside and holds a restoring flag under one mutex; a single condition
 * variable signals both the flag's fall and the count reaching zero.
 */
#include "interfaces/api/restore_gate.hpp"

#include <utility>

#include "interfaces/api/responses.hpp"

namespace mavrel::interfaces::api {

bool RestoreGate::Enter() const {
  std::unique_lock<std::mutex> lock(mu_);
  if (!changed_.wait_for(lock, patience_, [this] { return !restoring_; })) return false;
  ++inside_;
  return true;
}

void RestoreGate::Leave() const {
  const std::lock_guard<std::mutex> lock(mu_);
  if (--inside_ == 0) changed_.notify_all();
}

httpserver::Handler RestoreGate::Wrap(httpserver::Handler next) const {
  return
      [this, next = std::move(next)](httpserver::ResponseWriter& w, const httpserver::Request& r) {
        // Counted inside, this request would wait in RunAlone for itself to leave.
        if (r.method == "POST" && r.path == "/api/restore") return next(w, r);
        if (!Enter()) return WriteErrorBody(w, 503, kRestoringMessage);
        // Leaves on destruction, so a handler that throws does not keep the count up.
        struct Leaving {
          const RestoreGate& gate;
          ~Leaving() { gate.Leave(); }
        } leaving{*this};
        next(w, r);
      };
}

void RestoreGate::RunAlone(const std::function<void()>& work) const {
  {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [this] { return !restoring_; });
    // Raised before the wait for the count, so that new arrivals cannot keep it above zero.
    restoring_ = true;
    changed_.wait(lock, [this] { return inside_ == 0; });
  }
  struct Reopening {
    const RestoreGate& gate;
    ~Reopening() {
      const std::lock_guard<std::mutex> lock(gate.mu_);
      gate.restoring_ = false;
      gate.changed_.notify_all();
    }
  } reopening{*this};
  work();
}

}  // namespace mavrel::interfaces::api
