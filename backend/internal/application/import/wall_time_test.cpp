/*
 * Checks ParseWallTime through one table of texts, each compared with a rendered string so that a
 * refusal and a result fit the same column.
 */
#include "application/import/wall_time.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace mavrel::application::import {
namespace {

// "YYYY-MM-DD HH:MM:SS" and the offset in seconds when there is one.
std::string Read(std::string_view text) {
  // "none" stands for nullopt and cannot be mistaken for a rendered time.
  const auto t = ParseWallTime(text);
  if (!t) return "none";
  const auto& c = t->civil;
  std::string s = fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", c.year, c.month, c.day,
                              c.hour, c.minute, c.second);
  // An offset of zero is still printed, which keeps "Z" apart from a text that names no offset.
  if (t->offset_seconds) s += fmt::format(" {}", *t->offset_seconds);
  return s;
}

// The refused cases cover a 29 February outside a leap year, mixed separators, hour 24, minute 60,
// a trailing space and a shortened offset.
TEST(ParseWallTime, Forms) {
  struct Case {
    std::string_view text, want;
  } cases[] = {
      {"2024-05-01 20:05:09", "2024-05-01 20:05:09"},
      {"2024-05-01T20:05:09", "2024-05-01 20:05:09"},
      {"2024-05-01 20:05", "2024-05-01 20:05:00"},
      {"2024-05-01", "2024-05-01 00:00:00"},
      {"2024/5/1 8:05", "2024-05-01 08:05:00"},
      {"2024/05/01 08:05:30", "2024-05-01 08:05:30"},
      {"2024-05-01T20:05:09.123+08:00", "2024-05-01 20:05:09 28800"},
      {"2024-05-01T20:05:09Z", "2024-05-01 20:05:09 0"},
      {"2024-05-01T20:05:09-05:30", "2024-05-01 20:05:09 -19800"},
      {"2024-02-29 00:00:00", "2024-02-29 00:00:00"},
      {"2023-02-29 00:00:00", "none"},
      {"2024-5-1", "none"},
      {"2024/05-01", "none"},
      {"2024-05-01 24:00:00", "none"},
      {"2024-05-01 12:60", "none"},
      {"2024-05-01 12:00:00 ", "none"},
      {"2024-05-01 12:00:00+8", "none"},
      {"24-05-01", "none"},
      {"", "none"},
      {"交易时间", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, Read(c.text)) << c.text;
}

}  // namespace
}  // namespace mavrel::application::import
