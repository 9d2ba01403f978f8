/*
 * Checks that Logger hands its sink one finished line per Print: date and time, the message, and
 * exactly one line feed. The first test collects lines and matches their shape; the second lets
 * four threads share one logger and then cuts the collected text back into lines.
 */
#include "interfaces/httpserver/logger.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace mavrel::interfaces::httpserver {
namespace {

using ::testing::MatchesRegex;

TEST(LoggerTest, PrefixesLocalDateAndTimeAndEndsEachLineOnce) {
  std::vector<std::string> lines;
  Logger logger([&](std::string_view line) { lines.emplace_back(line); });
  logger.Print("[引擎调度] 服务已停止");
  logger.Print("already ended\n");
  ASSERT_EQ(2u, lines.size());
  EXPECT_THAT(
      lines[0],
      MatchesRegex(
          R"(^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \[引擎调度\] 服务已停止)"
          "\n$"));
  // The message brings its own line feed, so none may be added.
  EXPECT_TRUE(lines[1].ends_with(" already ended\n")) << lines[1];
  EXPECT_FALSE(lines[1].ends_with("\n\n"));
}

TEST(LoggerTest, LinesStayWholeUnderConcurrentUse) {
  std::string out;
  Logger logger([&](std::string_view line) {
    // Written piecewise on purpose: interleaving would show if calls overlapped.
    for (const char c : line) out.push_back(c);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < 200; ++i) logger.Print(std::string(50, static_cast<char>('a' + t)));
    });
  }
  // All writers must be done first, as the text is read below without a lock.
  for (auto& th : threads) th.join();
  size_t start = 0;
  int count = 0;
  while (start < out.size()) {
    const size_t end = out.find('\n', start);
    ASSERT_NE(std::string::npos, end);
    // Skips the stamp: 10 characters of date, a blank, 8 of time and a blank make 20.
    const std::string body = out.substr(start + 20, end - start - 20);
    EXPECT_EQ(std::string(50, body[0]), body);
    start = end + 1;
    ++count;
  }
  EXPECT_EQ(800, count);
}

}  // namespace
}  // namespace mavrel::interfaces::httpserver
