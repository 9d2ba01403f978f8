#pragma once

#include <memory>
#include <string>
#include <tl/expected.hpp>

namespace mavrel::base {

// An error value. A default-constructed Error means "no error".
//
// Errors have identity: two errors are the same value only when they share
// the same node, never because their texts agree. A wrapping error carries
// its own, longer text and keeps the wrapped error reachable, so Is() can
// find a catalogue value at any depth of the chain.
class Error {
 public:
  Error() = default;

  // A new, distinct error value with the given text.
  static Error New(std::string text);
  // An error whose text is `text` and which wraps `inner`.
  static Error Wrap(const Error& inner, std::string text);

  // True when this holds an error.
  explicit operator bool() const { return node_ != nullptr; }
  // The full text; empty when there is no error.
  const std::string& Text() const;
  // The wrapped error, or no error.
  Error Unwrap() const;
  // True when this error is `target` or wraps it at any depth.
  bool Is(const Error& target) const;

 private:
  struct Node {
    std::string text;
    std::shared_ptr<const Node> wrapped;
  };
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  std::shared_ptr<const Node> node_;
};

// A result or an error.
template <class T>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> Fail(Error err) { return tl::unexpected<Error>(std::move(err)); }

}  // namespace mavrel::base
