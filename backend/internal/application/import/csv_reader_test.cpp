#include "application/import/csv_reader.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/import/cells.hpp"

namespace mavrel::application::import {
namespace {

// The records of `text` as "line:field|field" strings, and "!line" when
// reading failed.
std::vector<std::string> Records(std::string_view text) {
  std::vector<std::string> out;
  CsvReader reader(text, kMaxColumns);
  CsvRecord r;
  while (reader.Next(r)) {
    out.push_back(fmt::format("{}:{}", r.line, fmt::join(r.fields, "|")));
  }
  if (reader.Failed()) out.push_back(fmt::format("!{}", reader.FailedLine()));
  return out;
}

using V = std::vector<std::string>;

TEST(CsvReader, Records) {
  struct Case {
    std::string_view text;
    V want;
  } cases[] = {
      {"", {}},
      {"a,b\n", {"1:a|b"}},
      {"a,b", {"1:a|b"}},
      {"\xEF\xBB\xBF"
       "ID,x\r\n1,2\r\n",
       {"1:ID|x", "2:1|2"}},
      {"a\rb\n", {"1:a", "2:b"}},
      {"a\n\nb\n", {"1:a", "2:", "3:b"}},
      {",,\n", {"1:||"}},
      // Quoted commas, doubled quotes, line breaks; lines keep counting.
      {"\"x,y\",\"say \"\"hi\"\"\"\n2\n", {"1:x,y|say \"hi\"", "2:2"}},
      {"\"one\ntwo\r\nthree\",z\nnext\n", {"1:one\ntwo\r\nthree|z", "4:next"}},
      {"\"\",\"\"\n", {"1:|"}},
      // Sloppy quoting is kept as written.
      {"ab\"c,d\n", {"1:ab\"c|d"}},
      {"\"ab\"c,d\n", {"1:abc|d"}},
      // An open quote at the end is the one failure.
      {"ok\n\"open,\nstill\n", {"1:ok", "!2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Records(c.text)) << c.text;
}

TEST(CsvReader, ReusedRecordDropsStaleFields) {
  CsvReader reader("a,b,c\nd\n", kMaxColumns);
  CsvRecord r;
  ASSERT_TRUE(reader.Next(r));
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ(V{"d"}, r.fields);
  EXPECT_FALSE(reader.Next(r));
  EXPECT_FALSE(reader.Failed());
}

TEST(CsvReader, CellsBeyondTheCapAreReadPastNotKept) {
  // Quoted commas and line breaks beyond the cap still end where they should.
  CsvReader reader("a,b,c,\"d,\n\",e\nf,g\n", 2);
  CsvRecord r;
  ASSERT_TRUE(reader.Next(r));
  EXPECT_TRUE(r.too_wide);
  EXPECT_EQ((V{"a", "b"}), r.fields);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_FALSE(r.too_wide);
  EXPECT_EQ(3, r.line);
  EXPECT_EQ((V{"f", "g"}), r.fields);
  EXPECT_EQ(14u, r.offset);
  reader.Seek(r.offset, 3);
  ASSERT_TRUE(reader.Next(r));
  EXPECT_EQ((V{"f", "g"}), r.fields);
}

}  // namespace
}  // namespace mavrel::application::import
