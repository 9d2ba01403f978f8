#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace mavrel::interfaces::httpserver {

// The process logger: each message becomes one line "YYYY/MM/DD HH:MM:SS
// message" in local time, written whole even when several threads log at
// once. A line feed is added only when the message has none.
class Logger {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // A logger writing to standard error.
  Logger();
  // A logger handing each complete line to `sink` (one call per line).
  explicit Logger(Sink sink);

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void Print(std::string_view message) const;

 private:
  Sink sink_;
  mutable std::mutex mu_;
};

}  // namespace mavrel::interfaces::httpserver
