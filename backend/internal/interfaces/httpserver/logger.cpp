/*
 * Stamps each message with the local time and passes the finished line to a sink, one caller at a
 * time.
 */
#include "interfaces/httpserver/logger.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "base/calendar.hpp"
#include "platform/platform.hpp"

namespace mavrel::interfaces::httpserver {

Logger::Logger()
    : sink_([](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
      }) {}

Logger::Logger(Sink sink) : sink_(std::move(sink)) {}

void Logger::Print(std::string_view message) const {
  int64_t now = 0;
  int32_t nanos = 0;
  platform::NowUnix(&now, &nanos);
  // The offset is asked for this very moment, as it can change over the year.
  const base::CivilTime c = base::CivilFromSeconds(now + platform::LocalOffsetAt(now));
  std::string line = fmt::format("{:04d}/{:02d}/{:02d} {:02d}:{:02d}:{:02d} ", c.year, c.month,
                                 c.day, c.hour, c.minute, c.second);
  line.append(message);
  if (message.empty() || message.back() != '\n') line.push_back('\n');
  // Held for the sink call alone. The mutex is not recursive, so a sink must not log through the
  // same logger.
  const std::lock_guard<std::mutex> lock(mu_);
  sink_(line);
}

}  // namespace mavrel::interfaces::httpserver
