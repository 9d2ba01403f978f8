/*
 * Builds immutable error nodes linked by shared pointers, so copies share one identity and a
 * wrapper keeps its inner error alive.
 */
#include "base/error.hpp"

namespace mavrel::base {

Error Error::New(std::string text) {
  return Error(std::make_shared<const Node>(Node{std::move(text), nullptr}));
}

Error Error::Wrap(const Error& inner, std::string text) {
  return Error(std::make_shared<const Node>(Node{std::move(text), inner.node_}));
}

const std::string& Error::Text() const {
  static const std::string kEmpty;
  return node_ ? node_->text : kEmpty;
}

Error Error::Unwrap() const { return node_ ? Error(node_->wrapped) : Error(); }

bool Error::Is(const Error& target) const {
  // With "no error" as the target, only an empty error matches.
  if (!target.node_) return !node_;
  for (const Node* n = node_.get(); n != nullptr; n = n->wrapped.get()) {
    if (n == target.node_.get()) return true;
  }
  return false;
}

}  // namespace mavrel::base
