/*
 * Runs ScanValues on hand-made rows, without a database. One test covers the conversions that
 * succeed, the other the exact error texts and which failures wrap ErrScan.
 */
#include "infrastructure/db/value.hpp"

#include <gtest/gtest.h>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using testing::Status;

TEST(ScanValuesTest, ConvertsByDestinationKind) {
  // Values pair with the destinations by position: the text "42" goes to an integer and the
  // integer -3 to a string, so both cross conversions are covered.
  const std::vector<Value> values = {int64_t{7},       std::string("a"),  std::monostate{},
                                     std::monostate{}, std::string("42"), int64_t{-3}};
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  int64_t id = 0;
  std::string text;
  // Both optionals start filled, so the later checks prove that NULL clears them.
  std::optional<int64_t> absent_int = 9;
  std::optional<std::string> absent_text = "x";
  int64_t from_text = 0;
  std::string from_int;
  const Dest dests[] = {&id, &text, &absent_int, &absent_text, &from_text, &from_int};
  ASSERT_EQ("OK", Status(ScanValues(values, names, dests)));
  EXPECT_EQ(7, id);
  EXPECT_EQ("a", text);
  EXPECT_FALSE(absent_int.has_value());
  EXPECT_FALSE(absent_text.has_value());
  EXPECT_EQ(42, from_text);
  EXPECT_EQ("-3", from_int);
}

TEST(ScanValuesTest, FailuresNameTheColumn) {
  const std::vector<std::string> names = {"id", "x", "x", "x", "x", "icon"};
  // The first five columns convert without trouble, so the failure comes from index 5, whose value
  // is replaced for each case.
  std::vector<Value> values(6, int64_t{1});
  int64_t i = 0;
  std::string s;

  values[5] = std::monostate{};
  Dest to_text[] = {&i, &i, &i, &i, &i, &s};
  EXPECT_EQ(
      R"(sql: Scan error on column index 5, name "icon": converting NULL to string is unsupported)",
      Status(ScanValues(values, names, to_text)));

  Dest to_int[] = {&i, &i, &i, &i, &i, &i};
  EXPECT_EQ(
      R"(sql: Scan error on column index 5, name "icon": converting NULL to int64 is unsupported)",
      Status(ScanValues(values, names, to_int)));

  // The leading 1 parses, but the rest of the text does not, so the value is refused rather than
  // cut to 1.
  values[5] = std::string("1.5");
  EXPECT_EQ(
      R"(sql: Scan error on column index 5, name "icon": converting driver.Value type string ("1.5") to a int64: invalid syntax)",
      Status(ScanValues(values, names, to_int)));

  // A value that does not convert is told apart from a wrong call.
  EXPECT_TRUE(ScanValues(values, names, to_int).Is(ErrScan()));

  // The count is compared before any conversion, so the unconvertible "1.5" still in the row plays
  // no part.
  Dest too_few[] = {&i};
  EXPECT_EQ("sql: expected 6 destination arguments in Scan, not 1",
            Status(ScanValues(values, names, too_few)));
  EXPECT_FALSE(ScanValues(values, names, too_few).Is(ErrScan()));
}

}  // namespace
}  // namespace mavrel::infrastructure::db
