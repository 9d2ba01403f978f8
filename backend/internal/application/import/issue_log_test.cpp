#include "application/import/issue_log.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavrel::application::import {
namespace {

std::vector<std::string> All(const IssueLog& log) {
  std::vector<std::string> out;
  log.ForEach([&](int64_t line, std::string_view reason) {
    out.push_back(fmt::format("{}: {}", line, reason));
  });
  return out;
}

// Repeated reasons, a new one after them, one of more than 127 bytes (a
// two-byte length), lines far apart and one going back all read back as added.
TEST(IssueLog, ReadsBackWhatWasAdded) {
  IssueLog log;
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(0, log.First().line);
  const std::string long_reason(300, 'x');
  log.Add(2, "金额为 0，不记账");
  log.Add(3, "金额为 0，不记账");
  log.Add(1000000, "金额无法识别: a");
  log.Add(1000001, long_reason);
  log.Add(7, long_reason);
  log.Add(8, "金额为 0，不记账");
  EXPECT_EQ(6u, log.size());
  EXPECT_EQ((std::vector<std::string>{"2: 金额为 0，不记账", "3: 金额为 0，不记账",
                                      "1000000: 金额无法识别: a", "1000001: " + long_reason,
                                      "7: " + long_reason, "8: 金额为 0，不记账"}),
            All(log));
  EXPECT_EQ(2, log.First().line);
  EXPECT_EQ("金额为 0，不记账", log.First().reason);
}

}  // namespace
}  // namespace mavrel::application::import
