#include "application/import/issue_log.hpp"

namespace mavrel::application::import {
namespace {

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

uint64_t GetVarint(std::string_view bytes, size_t& at) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(bytes[at++]);
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return v;
  }
}

}  // namespace

void IssueLog::Add(int64_t line, std::string_view reason) {
  const int64_t step = line - last_line_;
  // Zigzag keeps steps short both ways: 1 becomes 2 and -1 becomes 1, each a single byte.
  PutVarint(bytes_, (static_cast<uint64_t>(step) << 1) ^ static_cast<uint64_t>(step >> 63));
  if (count_ > 0 && reason == last_reason_) {
    PutVarint(bytes_, 0);
  } else {
    // The extra 1 keeps 0 free for a repeated reason, so even an empty reason can be stored.
    PutVarint(bytes_, reason.size() + 1);
    bytes_.append(reason);
    last_reason_ = reason;
  }
  last_line_ = line;
  ++count_;
}

RowIssue IssueLog::First() const {
  RowIssue first;
  bool seen = false;
  ForEach([&](int64_t line, std::string_view reason) {
    // ForEach cannot stop early, so later issues are passed over.
    if (seen) return;
    seen = true;
    first = {line, std::string(reason)};
  });
  return first;
}

void IssueLog::ForEach(
    const std::function<void(int64_t line, std::string_view reason)>& visit) const {
  const std::string_view bytes(bytes_);
  int64_t line = 0;
  std::string_view reason;
  for (size_t at = 0; at < bytes.size();) {
    const uint64_t zigzag = GetVarint(bytes, at);
    line += static_cast<int64_t>(zigzag >> 1) ^ -static_cast<int64_t>(zigzag & 1);
    if (const uint64_t size = GetVarint(bytes, at); size > 0) {
      reason = bytes.substr(at, size - 1);
      at += size - 1;
    }
    visit(line, reason);
  }
}

}  // namespace mavrel::application::import
