/*
 * Checks the escaped form of each text and that unescaping restores it, then that cells without an
 * added quote pass through unchanged.
 */
#include "application/csv_formula.hpp"

#include <gtest/gtest.h>

namespace mavrel::application {
namespace {

TEST(CsvFormula, TextThatASpreadsheetWouldRunGetsOneLeadingQuote) {
  const struct {
    std::string_view text;
    std::string_view cell;
  } cases[] = {
      {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
      {"+1", "'+1"},
      {"-2", "'-2"},
      {"@SUM(1)", "'@SUM(1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "'\r=1"},
      {"'=x", "''=x"},
      {"'", "''"},
      {"'plain", "''plain"},
      {"", ""},
      {"午饭", "午饭"},
      {"a=b", "a=b"},
      {" =1", " =1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.cell, EscapeFormula(c.text)) << c.text;
    // The unescaped view points into the temporary string from EscapeFormula, which lives until
    // the comparison is done.
    EXPECT_EQ(c.text, UnescapeFormula(EscapeFormula(c.text))) << c.text;
  }
  // Cells that were never escaped read as they are.
  EXPECT_EQ("'x", UnescapeFormula("'x"));
  EXPECT_EQ("=1", UnescapeFormula("=1"));
}

}  // namespace
}  // namespace mavrel::application
