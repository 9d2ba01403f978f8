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

  // A copy that also carries `value` under `key`, for every call made with
  // it; a later value under the same key hides an earlier one. A lower layer
  // uses it for what one request's calls share, such as the read
  // transaction that all reads of one answer go through. Copies share the
  // values.
  Context WithValue(const void* key, std::shared_ptr<void> value) const {
    Context copy = *this;
    copy.values_ = std::make_shared<const Entry>(Entry{key, std::move(value), values_});
    return copy;
  }
  // The value carried under `key`, or null.
  void* Value(const void* key) const {
    for (const Entry* e = values_.get(); e != nullptr; e = e->parent.get()) {
      if (e->key == key) return e->value.get();
    }
    return nullptr;
  }

  // The one "context canceled" value.
  static const Error& CanceledError() {
    static const Error kCanceled = Error::New("context canceled");
    return kCanceled;
  }

 private:
  struct Entry {
    const void* key;
    std::shared_ptr<void> value;
    std::shared_ptr<const Entry> parent;
  };

  explicit Context(std::shared_ptr<std::atomic<bool>> flag) : cancelled_(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> cancelled_;
  std::shared_ptr<const Entry> values_;
};

}  // namespace mavrel::base
