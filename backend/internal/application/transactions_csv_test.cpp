/*
 * Checks the exact bytes WriteTransactionsCsv produces and how it behaves when the source or the
 * sink fails. From turns a list into a source, Output collects bytes and counts sink calls, and
 * Entry makes entries with fixed times. The failure tests use their own sinks or sources that fail
 * at a chosen call, because the number of calls shows what was buffered and what was sent.
 */
#include "application/transactions_csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/entity/time.hpp"

namespace mavrel::application {
namespace {

using base::Error;
using domain::entity::Time;
using domain::entity::Transaction;

// The byte-order mark and the headings of a file without the account column.
constexpr std::string_view kHead = "\xEF\xBB\xBFID,类型,金额(元),分类,备注,发生时间,创建时间\n";

Time TimeAt(std::string_view rfc3339) { return domain::entity::ParseRfc3339(rfc3339).value(); }

// Holds the list by reference, so the list must outlive the source. It stops at the visitor's
// first error and returns it, as a source has to.
TransactionSource From(const std::vector<Transaction>& list) {
  return [&list](const TransactionVisitor& visit) -> Error {
    for (const Transaction& t : list) {
      if (auto err = visit(t)) return err;
    }
    return {};
  };
}

// The sink from Fn points back at this object, which must stay in place while the sink is used.
// Calls are counted apart from the bytes, so a test can tell no call from an empty one.
struct Output {
  std::string bytes;
  int writes = 0;
  ByteSink Fn() {
    return [this](std::string_view b) -> Error {
      ++writes;
      bytes.append(b);
      return {};
    };
  }
};

// The two times have different offsets, +08:00 and Z, so the expected rows show whether each is
// printed in its own. No account is set.
Transaction Entry(int64_t id, std::string type, int64_t fen, int64_t cat, std::string note) {
  Transaction t;
  t.id = id;
  t.type = std::move(type);
  t.amount = fen;
  t.category_id = cat;
  t.note = std::move(note);
  t.happened_at = TimeAt("2024-05-01T20:05:09+08:00");
  t.created_at = TimeAt("2024-05-02T01:02:03Z");
  return t;
}

TEST(TransactionsCsv, EmptyListIsMarkAndHeader) {
  Output out;
  std::vector<Transaction> none;
  ASSERT_FALSE(WriteTransactionsCsv(out.Fn(), From(none), {}));
  EXPECT_EQ(kHead, out.bytes);
}

// Each entry tries one matter of cell writing: commas and quotes, a capitalised type, a leading
// space, a line break, a lone backslash and dot, and text that a spreadsheet would take for a
// formula.
TEST(TransactionsCsv, Records) {
  const std::vector<Transaction> list = {
      Entry(1, "income", 1, 7, ""),
      Entry(2, "expense", 100, 8, "午饭, \"加蛋\""),
      Entry(3, "Income", 123456, 9, " 前导空格"),
      Entry(-4, "", 5, 7, "两行\n备注"),
      Entry(5, "expense", -250, 7, "\\."),
      Entry(6, "expense", 1, 10, "=HYPERLINK(\"http://x\",\"y\")"),
      Entry(7, "expense", 1, 11, "@SUM(1)"),
  };
  // Category 9 is left out on purpose, so entry 3 gets an empty cell. The name that already begins
  // with an apostrophe gains a second one.
  const CategoryNames names = {{7, "工资"}, {8, "餐饮, 外卖"}, {10, "-减"}, {11, "'引号"}};
  Output out;
  ASSERT_FALSE(WriteTransactionsCsv(out.Fn(), From(list), names));
  // Amounts are in fen and printed with two decimals: 1 gives 0.01, 123456 gives 1234.56 and -250
  // gives -2.50.
  EXPECT_EQ(std::string(kHead) +
                "1,收入,0.01,工资,,2024-05-01 20:05:09,2024-05-02 01:02:03\n"
                "2,支出,1.00,\"餐饮, 外卖\",\"午饭, \"\"加蛋\"\"\",2024-05-01 20:05:09,2024-05-02 "
                "01:02:03\n"
                "3,支出,1234.56,,\" 前导空格\",2024-05-01 20:05:09,2024-05-02 01:02:03\n"
                "-4,支出,0.05,工资,\"两行\n备注\",2024-05-01 20:05:09,2024-05-02 01:02:03\n"
                "5,支出,-2.50,工资,\"\\.\",2024-05-01 20:05:09,2024-05-02 01:02:03\n"
                "6,支出,0.01,'-减,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",2024-05-01 20:05:09,"
                "2024-05-02 01:02:03\n"
                "7,支出,0.01,''引号,'@SUM(1),2024-05-01 20:05:09,2024-05-02 01:02:03\n",
            out.bytes);
}

// With accounts kept, a last column names each entry's account; an entry
// on none, or on one gone from the list, leaves it empty.
TEST(TransactionsCsv, AccountsColumn) {
  std::vector<Transaction> list = {Entry(1, "expense", 100, 7, "午饭"),
                                   Entry(2, "expense", 200, 7, ""), Entry(3, "income", 5, 7, "")};
  list[0].account_id = 4;
  list[2].account_id = 9;
  // Account names get the same formula escape as notes, so this one is written with an apostrophe
  // in front. Id 9, used by the third entry, is missing here.
  const AccountNames accounts = {{4, "=卡"}, {5, "现金"}};
  Output out;
  ASSERT_FALSE(WriteTransactionsCsv(out.Fn(), From(list), {{7, "餐饮"}}, &accounts));
  EXPECT_EQ(
      "\xEF\xBB\xBFID,类型,金额(元),分类,备注,发生时间,创建时间,账户\n"
      "1,支出,1.00,餐饮,午饭,2024-05-01 20:05:09,2024-05-02 01:02:03,'=卡\n"
      "2,支出,2.00,餐饮,,2024-05-01 20:05:09,2024-05-02 01:02:03,\n"
      "3,收入,0.05,餐饮,,2024-05-01 20:05:09,2024-05-02 01:02:03,\n",
      out.bytes);
}

// The first time would be 04:59:59 on the next day in UTC, but must be printed as 23:59:59, the
// clock at its own offset. A zero time is printed as year 1 and not left blank.
TEST(TransactionsCsv, WallClockInEachValuesOwnOffset) {
  Transaction t = Entry(1, "expense", 1, 1, "");
  t.happened_at = TimeAt("2024-12-31T23:59:59-05:00");
  t.created_at = Time{};  // the zero time
  Output out;
  std::vector<Transaction> list = {t};
  ASSERT_FALSE(WriteTransactionsCsv(out.Fn(), From(list), {}));
  EXPECT_EQ(std::string(kHead) + "1,支出,0.01,,,2024-12-31 23:59:59,0001-01-01 00:00:00\n",
            out.bytes);
}

TEST(TransactionsCsv, MarkGoesStraightToTheSinkThenBufferedRecords) {
  std::vector<Transaction> list;
  // Each record takes at least 56 bytes, so a thousand make over 56000 and fill the 4096-byte
  // buffer more than a dozen times.
  for (int i = 0; i < 1000; ++i) list.push_back(Entry(i, "expense", 1, 1, ""));
  std::vector<size_t> sizes;
  ByteSink sink = [&](std::string_view b) -> Error {
    sizes.push_back(b.size());
    return {};
  };
  ASSERT_FALSE(WriteTransactionsCsv(sink, From(list), {}));
  ASSERT_GE(sizes.size(), 3u);
  EXPECT_EQ(3u, sizes[0]);
  // The last write is left out because it holds whatever remained at the flush.
  for (size_t i = 1; i + 1 < sizes.size(); ++i) EXPECT_EQ(4096u, sizes[i]);
}

// The visitor is never called, so the file is not opened and not even the mark is sent.
TEST(TransactionsCsv, SourceFailingAtOnceWritesNothing) {
  const Error storage = Error::New("disk I/O error");
  Output out;
  Error err =
      WriteTransactionsCsv(out.Fn(), [&](const TransactionVisitor&) { return storage; }, {});
  EXPECT_TRUE(err.Is(storage));
  EXPECT_EQ(0, out.writes);
}

// The header and the one record are still in the buffer when the source fails; they reach the sink
// because the flush runs on the error path too.
TEST(TransactionsCsv, SourceFailingLaterKeepsWhatWasWritten) {
  const Error storage = Error::New("disk I/O error");
  Output out;
  Error err = WriteTransactionsCsv(out.Fn(),
                                   [&](const TransactionVisitor& visit) -> Error {
                                     if (auto e = visit(Entry(1, "income", 1, 1, ""))) return e;
                                     return storage;
                                   },
                                   {});
  EXPECT_TRUE(err.Is(storage));
  EXPECT_EQ(std::string(kHead) + "1,收入,0.01,,,2024-05-01 20:05:09,2024-05-02 01:02:03\n",
            out.bytes);
}

// The first call is the mark and the second the first full buffer, which fills after some seventy
// records. The error must travel back through the visitor and end the loop long before entry 1000.
TEST(TransactionsCsv, SinkFailureStopsTheSource) {
  const Error gone = Error::New("connection reset by peer");
  std::vector<Transaction> list;
  for (int i = 0; i < 1000; ++i) list.push_back(Entry(i, "expense", 1, 1, ""));
  int visited = 0;
  int writes = 0;
  ByteSink sink = [&](std::string_view) -> Error { return ++writes == 2 ? gone : Error(); };
  Error err = WriteTransactionsCsv(sink,
                                   [&](const TransactionVisitor& visit) -> Error {
                                     for (const Transaction& t : list) {
                                       ++visited;
                                       if (auto e = visit(t)) return e;
                                     }
                                     return {};
                                   },
                                   {});
  EXPECT_TRUE(err.Is(gone));
  EXPECT_LT(visited, 1000);
  EXPECT_EQ(2, writes);  // the mark, then the failing buffer; nothing after
}

// When the mark fails there is no writer yet, so neither a header nor a flush may follow.
TEST(TransactionsCsv, MarkFailureWritesNothingElse) {
  const Error gone = Error::New("broken pipe");
  int writes = 0;
  std::vector<Transaction> list = {Entry(1, "income", 1, 1, "")};
  Error err = WriteTransactionsCsv(
      [&](std::string_view) -> Error {
        ++writes;
        return gone;
      },
      From(list), {});
  EXPECT_TRUE(err.Is(gone));
  EXPECT_EQ(1, writes);
}

// One short record never fills the buffer, so the second call is the closing flush. The source
// itself ends without error, and the flush is the one place the failure can come from.
TEST(TransactionsCsv, FinalFlushFailureIsReported) {
  const Error gone = Error::New("broken pipe");
  int writes = 0;
  std::vector<Transaction> list = {Entry(1, "income", 1, 1, "")};
  Error err = WriteTransactionsCsv(
      [&](std::string_view) -> Error { return ++writes == 2 ? gone : Error(); }, From(list), {});
  EXPECT_TRUE(err.Is(gone));
}

}  // namespace
}  // namespace mavrel::application
