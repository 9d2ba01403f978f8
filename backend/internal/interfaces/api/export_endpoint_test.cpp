/*
 * Checks the CSV download as the client receives it: headers, file name, exact bytes and what
 * happens when it fails. Entries are added through the fixture and the whole file is read back as
 * one body. The last two tests cover both sides of the first byte: a failure before it gives a
 * JSON error, one after it leaves the status and headers as sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "composition/api_fixture.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::interfaces::api {
namespace {

// The first three bytes are the UTF-8 byte order mark. An export without entries consists of
// exactly this line.
constexpr std::string_view kHead = "\xEF\xBB\xBFID,类型,金额(元),分类,备注,发生时间,创建时间\n";

class ExportApi : public apitest::ApiTest {
 protected:
  // Fixes the local zone for the test, so the days in the filters do not depend on the machine
  // running it.
  platform::ScopedLocalZone zone_{"Asia/Shanghai"};
};

// Counts newlines, which equals the number of rows as long as no note contains a line break. The
// heading counts as one.
size_t Lines(const std::string& body) {
  return static_cast<size_t>(std::count(body.begin(), body.end(), '\n'));
}

TEST_F(ExportApi, EmptyDatabase) {
  const auto a = Do("GET", "/api/export/csv");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("text/csv; charset=utf-8", a.content_type);
  // With no bounds the name carries 全部, percent-encoded byte by byte in UTF-8.
  EXPECT_EQ(
      "attachment; filename=\"mavrel_export.csv\"; "
      "filename*=UTF-8''mavrel-%E6%B5%81%E6%B0%B4-%E5%85%A8%E9%83%A8.csv",
      a.raw->Header("Content-Disposition"));
  EXPECT_EQ(kHead, a.body);
}

TEST_F(ExportApi, TheFileIsNamedByTheDaysOfTheFilter) {
  // "mavrel-流水-" percent-encoded, then the range.
  const std::string kStem = "mavrel-%E6%B5%81%E6%B0%B4-";
  // The dash stays when one bound is missing, so a start alone gives "20241201-" and an end alone
  // "-20241231". 30 February is no date and counts as no bound; if neither bound is left, the name
  // says 全部.
  const std::pair<std::string, std::string> cases[] = {
      {"?start=2024-12-01&end=2024-12-31", "20241201-20241231.csv"},
      {"?start=2024-12-01", "20241201-.csv"},
      {"?end=2024-12-31&type=income", "-20241231.csv"},
      // A bad date is left out, as it is from the file's content.
      {"?start=2024-02-30&end=2024-03-01", "-20240301.csv"},
      {"?start=bad&end=", "%E5%85%A8%E9%83%A8.csv"},
  };
  for (const auto& [query, range] : cases) {
    const auto a = Do("GET", "/api/export/csv" + query);
    EXPECT_EQ("attachment; filename=\"mavrel_export.csv\"; filename*=UTF-8''" + kStem + range,
              a.raw->Header("Content-Disposition"))
        << query;
  }
}

TEST_F(ExportApi, ExactBytesNewestFirst) {
  const int64_t food = AddCategory("餐饮, 外卖");
  const int64_t pay = AddCategory("工资", "income");
  // Entries 1 and 3 share their time, so the higher id comes first. Entry 2 is the latest and
  // keeps the clock time of its own offset, 08:00:00, without conversion. A comma, a quote, a line
  // break or a leading space puts a field in quotes.
  AddEntry("income", 123456, pay, "五月", "2024-05-01T20:05:09+08:00", "2024-05-02T01:02:03Z");
  AddEntry("expense", 1, food, "加\"蛋\"\n两份", "2024-05-03T08:00:00-04:00");
  AddEntry("expense", 100, food, " 空格", "2024-05-01T20:05:09+08:00");
  const auto a = Do("GET", "/api/export/csv");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(std::string(kHead) +
                "2,支出,0.01,\"餐饮, 外卖\",\"加\"\"蛋\"\"\n两份\",2024-05-03 08:00:00,2024-06-01 "
                "09:00:00\n"
                "3,支出,1.00,\"餐饮, 外卖\",\" 空格\",2024-05-01 20:05:09,2024-06-01 09:00:00\n"
                "1,收入,1234.56,工资,五月,2024-05-01 20:05:09,2024-05-02 01:02:03\n",
            a.body);
}

TEST_F(ExportApi, FiltersAreLax) {
  const int64_t food = AddCategory("餐饮");
  const int64_t pay = AddCategory("工资", "income");
  AddEntry("expense", 100, food, "", "2024-04-30T12:00:00+08:00");
  AddEntry("income", 900, pay, "", "2024-05-10T12:00:00+08:00");
  AddEntry("expense", 200, food, "", "2024-06-01T12:00:00+08:00");
  // An unreadable filter drops out by itself while the others still apply: a start of 1 May with a
  // bad end keeps two of the three entries. Page and size do not cut the file.
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"", 3},
      {"?category_id=x&start=bad&end=2024-02-30", 3},
      {"?page=2&size=1", 3},
      {"?type=income", 1},
      {"?category_id=" + std::to_string(food), 2},
      {"?start=2024-05-01&end=2024-05-31", 1},
      {"?start=2024-05-01&end=bad", 2},
  };
  for (const auto& [query, records] : cases) {
    const auto a = Do("GET", "/api/export/csv" + query);
    EXPECT_EQ(200, a.status) << query;
    // One line more than the records, for the heading.
    EXPECT_EQ(records + 1, Lines(a.body)) << query;
  }
}

TEST_F(ExportApi, HoldsEveryMatchingEntry) {
  const int64_t food = AddCategory("餐饮");
  for (int i = 0; i < 1234; ++i) {
    AddEntry("expense", i + 1, food, "", "2024-05-01T12:00:00+08:00");
  }
  const auto a = Do("GET", "/api/export/csv");
  EXPECT_EQ(200, a.status);
  // 1234 entries and the heading, so no page size limits the export.
  EXPECT_EQ(1235u, Lines(a.body));
  // Newest first: same time, so by id descending; the oldest comes last.
  EXPECT_EQ(std::string(kHead).size(), a.body.find("1234,支出,12.34,餐饮,"));
  EXPECT_NE(std::string::npos,
            a.body.find("\n1,支出,0.01,餐饮,,2024-05-01 12:00:00,2024-06-01 09:00:00\n"));
  EXPECT_GT(a.raw->writes, 10);  // streamed in buffer-sized pieces
}

TEST_F(ExportApi, StorageFailureBeforeTheFileIsJSON) {
  CloseDatabase();
  const auto a = Do("GET", "/api/export/csv");
  EXPECT_EQ(500, a.status);
  EXPECT_EQ("application/json; charset=utf-8", a.content_type);
  // The sink sets the download headers on its first call, which a closed database prevents.
  EXPECT_FALSE(a.raw->HasHeader("Content-Disposition"));
  EXPECT_EQ("{\"error\":\"sql: database is closed\"}\n", a.body);
}

TEST_F(ExportApi, PeerGoneMidFileLeavesTheStatus) {
  const int64_t food = AddCategory("餐饮");
  for (int i = 0; i < 600; ++i) AddEntry("expense", 1, food, "", "2024-05-01T12:00:00+08:00");
  auto w = std::make_unique<httpserver::ResponseRecorder>();
  // The recorder stops accepting after 5000 bytes. The 600 rows take more than 60 bytes each, so
  // the break comes in the middle of the file.
  w->fail_after = 5000;
  const auto a = Do("GET", "/api/export/csv", "", std::move(w));
  // The 200 went out with the first bytes, and the failed write cannot turn it into a 500.
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("text/csv; charset=utf-8", a.content_type);
  EXPECT_EQ(1, a.raw->ignored_statuses);  // the late error answer
  // What was accepted before the break stays as it is, with no error text appended.
  EXPECT_EQ(5000u, a.body.size());
}

}  // namespace
}  // namespace mavrel::interfaces::api
