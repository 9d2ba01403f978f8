#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "application/import/row_reader.hpp"

namespace mavrel::application::import {

// The rows of a file left out or unreadable, with their reasons, packed into
// one byte string: a file of millions of such rows costs a few bytes each
// when the reasons repeat, and about the reason's length when they do not.
class IssueLog {
 public:
  void Add(int64_t line, std::string_view reason);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The first issue added; empty when there is none.
  RowIssue First() const;
  // Hands every issue to `visit` in the order added.
  void ForEach(const std::function<void(int64_t line, std::string_view reason)>& visit) const;

 private:
  // Per issue: the line's distance from the previous one (zigzag varint),
  // then 0 for the previous reason again, or the reason's length + 1
  // (varint) and its bytes.
  std::string bytes_;
  size_t count_ = 0;
  int64_t last_line_ = 0;
  std::string last_reason_;
};

}  // namespace mavrel::application::import
