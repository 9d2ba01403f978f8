/*
 * Checks the quoting rule by table and the writer through a sink that records each call
 * separately, so tests see both the bytes and where the buffer split them. Writer keeps a
 * reference to its ByteSink, so each test holds the function in a local declared before the
 * writer.
 */
#include "application/csv_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mavrel::application {
namespace {

TEST(FieldNeedsQuotes, Table) {
  struct Case {
    std::string field;
    bool quoted;
  };
  // The U+2000 to U+200A range is tested at both ends and one past: third bytes 0x80 and 0x8A
  // count as space, 0x8B does not.
  const std::vector<Case> cases = {
      {"", false},
      {"plain", false},
      {"中文备注", false},
      {"a,b", true},
      {"say \"hi\"", true},
      {"line\nbreak", true},
      {"cr\rhere", true},
      {"\\.", true},
      {"\\.x", false},
      {"x\\.", false},
      {" lead", true},
      {"trail ", false},
      {"\tTab", true},
      {"\vvt", true},
      {"\x85", false},             // a stray byte is not white space
      {"\xC2\x85next", true},      // U+0085
      {"\xC2\xA0nbsp", true},      // U+00A0
      {"\xE1\x9A\x80", true},      // U+1680
      {"\xE2\x80\x80", true},      // U+2000
      {"\xE2\x80\x8A", true},      // U+200A
      {"\xE2\x80\x8B", false},     // U+200B, zero width space, not white space
      {"\xE2\x80\xA8", true},      // U+2028
      {"\xE2\x80\xA9", true},      // U+2029
      {"\xE2\x80\xAF", true},      // U+202F
      {"\xE2\x81\x9F", true},      // U+205F
      {"\xE3\x80\x80全角", true},  // U+3000
      {"\xEF\xBB\xBF", false},     // U+FEFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.quoted, FieldNeedsQuotes(c.field)) << "field: " << c.field;
  }
}

struct Sink {
  std::vector<std::string> writes;
  int fail_at = -1;  // index of the write that fails
  base::Error failure = base::Error::New("broken pipe");

  // The function captures this Sink by pointer, so the Sink must outlive it and stay where it is.
  ByteSink Fn() {
    return [this](std::string_view bytes) -> base::Error {
      // The default of -1 never matches a size, so nothing fails. A failed write is not recorded.
      if (static_cast<int>(writes.size()) == fail_at) return failure;
      writes.emplace_back(bytes);
      return {};
    };
  }
  std::string All() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
};

TEST(Writer, QuotesAndDoublesInnerQuotes) {
  Sink sink;
  ByteSink fn = sink.Fn();
  Writer w(fn);
  ASSERT_FALSE(w.WriteRecord({"1", "say \"hi\"", "", "a\r\nb", " x"}));
  ASSERT_FALSE(w.Flush());
  EXPECT_EQ("1,\"say \"\"hi\"\"\",,\"a\r\nb\",\" x\"\n", sink.All());
}

TEST(Writer, BuffersInto4096ByteWrites) {
  Sink sink;
  ByteSink fn = sink.Fn();
  Writer w(fn);
  const std::string field(999, 'x');  // 1000 bytes a record with its line feed
  for (int i = 0; i < 10; ++i) ASSERT_FALSE(w.WriteRecord({field}));
  // Writes go out as the fifth and ninth records pass 4096 and 8192 bytes; the last 1808 bytes
  // wait for Flush.
  EXPECT_EQ(2u, sink.writes.size());
  ASSERT_FALSE(w.Flush());
  ASSERT_EQ(3u, sink.writes.size());
  EXPECT_EQ(4096u, sink.writes[0].size());
  EXPECT_EQ(4096u, sink.writes[1].size());
  EXPECT_EQ(10000u, sink.All().size());
}

TEST(Writer, FirstSinkFailureSticks) {
  Sink sink;
  sink.fail_at = 0;
  ByteSink fn = sink.Fn();
  Writer w(fn);
  // Longer than the empty buffer, the field goes straight to the sink, so the failure shows in
  // WriteRecord itself and not first in Flush.
  const std::string field(5000, 'x');
  EXPECT_TRUE(w.WriteRecord({field}).Is(sink.failure));
  EXPECT_TRUE(w.WriteRecord({"y"}).Is(sink.failure));
  EXPECT_TRUE(w.Flush().Is(sink.failure));
  EXPECT_TRUE(sink.writes.empty());
}

}  // namespace
}  // namespace mavrel::application
