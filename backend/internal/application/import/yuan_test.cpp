/*
 * Checks ParseYuan against a table of accepted amounts in fen and of texts that must give nullopt.
 */
#include "application/import/yuan.hpp"

#include <gtest/gtest.h>

namespace mavrel::application::import {
namespace {

// The two amounts around 1000000000.00 pin the cap to the fen: the cap itself is read and one fen
// more is refused. The twenty-digit number checks that the size is caught while digits are still
// being read.
TEST(ParseYuan, Forms) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> fen;
  } cases[] = {
      {"12.50", 1250},
      {"12.5", 1250},
      {"12", 1200},
      {"0.01", 1},
      {".5", 50},
      {"-3.07", -307},
      {"+3", 300},
      {"¥12.50", 1250},
      {"￥0.99", 99},
      {"-¥1,234.56", -123456},
      {"¥-8.00", -800},
      {"1,234,567.89", 123456789},
      // 0.29 and 0.57 are where a detour through double goes wrong.
      {"0.29", 29},
      {"0.57", 57},
      {"1000000000.00", 100'000'000'000},
      {"1000000000.01", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1.234", std::nullopt},
      {"1,23", std::nullopt},
      {",123", std::nullopt},
      {"1234,567", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {"¥¥1", std::nullopt},
  };
  // The text is added to a failure message, since the loop gives no other hint of the case.
  for (const auto& c : cases) EXPECT_EQ(c.fen, ParseYuan(c.text)) << c.text;
}

}  // namespace
}  // namespace mavrel::application::import
