#pragma once

#include <atomic>
#include <memory>

#include "base/error.hpp"

namespace mavrel::base {

// The request context handed down through every use case and repository
// call. A default-constructed Context is the background context: it is never
// cancelled. Copies share one cancellation flag.
class Context {
 public:
  Context() = default;

  static Context WithCancel() { return Context(std::make_shared<std::atomic<bool>>(false)); }

  // Marks the context cancelled; safe from any thread. No-op for background.
  void Cancel() const {
    if (cancelled_) cancelled_->store(true);
  }
  bool Cancelled() const { return cancelled_ && cancelled_->load(); }
  // The error to return when work is abandoned; no error while live.
  Error ErrorIfCancelled() const { return Cancelled() ? CanceledError() : Error(); }

  // The one "context canceled" value.
  static const Error& CanceledError() {
    static const Error kCanceled = Error::New("context canceled");
    return kCanceled;
  }

 private:
  explicit Context(std::shared_ptr<std::atomic<bool>> flag) : cancelled_(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace mavrel::base
