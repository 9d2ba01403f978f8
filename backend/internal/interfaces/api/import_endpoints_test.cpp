/*
 * Sends import and backup requests through the API fixture and compares status and answer text.
 * The import tests then count table rows, since an answer alone would not show whether a preview
 * or a refused import had stored something. Expected bodies are whole strings, so a change in
 * field order, escaping or the closing newline fails a test too.
 */
#include <gtest/gtest.h>

#include "composition/api_fixture.hpp"

namespace mavrel::interfaces::api {
namespace {

class ImportEndpointsTest : public apitest::ApiTest {};

TEST_F(ImportEndpointsTest, PreviewAnswersThePlanAndWritesNothing) {
  const int64_t food = AddCategory("餐饮");
  const std::string file =
      "时间,金额,分类,备注\n"
      "2024-05-01T12:00:00+08:00,-12.50,餐饮,面 <加蛋>\n"
      "2024-05-01T12:00:00+08:00,-12.50,餐饮,面 <加蛋>\n"
      "2024-05-02T08:00:00Z,3,红包,\n"
      "2024-05-03,x,餐饮,\n";
  const auto a = Do("POST", "/api/import/preview?columns=time,amount,category,note", file);
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("application/json; charset=utf-8", a.content_type);
  EXPECT_EQ(
      "{\"layout\":\"columns\",\"header\":[\"时间\",\"金额\",\"分类\",\"备注\"],\"sample\":[],"
      "\"entries\":[{\"line\":2,\"type\":\"expense\",\"amount\":1250,\"category\":\"餐饮\","
      "\"category_id\":" +
          std::to_string(food) +
          ",\"note\":\"面 \\u003c加蛋\\u003e\",\"happened_at\":\"2024-05-01T12:00:00+08:00\","
          "\"duplicate\":false,\"rule_id\":null,\"possible_duplicate\":null,"
          "\"duplicate_choice\":null},"
          "{\"line\":3,\"type\":\"expense\",\"amount\":1250,\"category\":\"餐饮\",\"category_"
          "id\":" +
          std::to_string(food) +
          ",\"note\":\"面 \\u003c加蛋\\u003e\",\"happened_at\":\"2024-05-01T12:00:00+08:00\","
          "\"duplicate\":true,\"rule_id\":null,\"possible_duplicate\":null,"
          "\"duplicate_choice\":null},"
          "{\"line\":4,\"type\":\"income\",\"amount\":300,\"category\":\"红包\",\"category_id\":"
          "null,"
          "\"note\":\"\",\"happened_at\":\"2024-05-02T08:00:00Z\",\"duplicate\":false,"
          "\"rule_id\":null,\"possible_duplicate\":null,\"duplicate_choice\":null}],"
          "\"entry_count\":3,\"importable\":2,\"skipped\":[],\"errors\":[{\"line\":5,\"reason\":"
          "\"金额无法识别: x\"}],"
          "\"new_categories\":[{\"name\":\"红包\",\"type\":\"income\"}],\"duplicates\":1,"
          "\"bill_summary\":null,\"possible_duplicates\":0,\"rules_version\":0,"
          "\"payment_methods\":[],\"counterparts\":[],\"transfers\":[],\"transfer_count\":0}\n",
      a.body);
  // The one category is the one added above: 红包 is announced under new_categories but not created.
  EXPECT_EQ(1, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
}

TEST_F(ImportEndpointsTest, ImportAnswersTheCounts) {
  // The file has no header, so both lines are rows. They are identical, and with skip_duplicates=1
  // the first is stored and the second counted as skipped.
  const auto a = Do("POST", "/api/import?columns=time,amount,-,note&skip_duplicates=1",
                    "2024-05-01T12:00:00+08:00,-1,x,a\n2024-05-01T12:00:00+08:00,-1,x,a\n");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("{\"entries_created\":1,\"categories_created\":1,\"rows_skipped\":1}\n", a.body);
  EXPECT_EQ(1, Count("transactions"));
}

TEST_F(ImportEndpointsTest, Refusals) {
  // A header recognised without a columns parameter; the last case relies on this to get as far as
  // its bad amount.
  const std::string own = "ID,类型,金额(元),分类,备注,发生时间,创建时间\n";
  // Mappings are cut at the last colon, as a name may hold colons: a:b:c names a:b and fails on
  // the id c, and a: fails on an empty id. a:12 reads well and is refused later, because no
  // category 12 exists.
  struct Case {
    std::string target, body;
    int status;
    std::string error;
  } cases[] = {
      {"/api/import?create_categories=yes", own, 400, "非法 create_categories 参数"},
      {"/api/import/preview?skip_duplicates=2", own, 400, "非法 skip_duplicates 参数"},
      {"/api/import?map=%E9%A4%90", own, 400, "非法 map 参数: 餐"},
      {"/api/import?map=a:b:c", own, 400, "非法 map 参数: a:b:c"},
      {"/api/import?map=a:12", own, 400, "分类不存在: 12"},
      {"/api/import?columns=time,money", own, 400, "请先为每列选择含义：至少一列时间和一列金额"},
      {"/api/import/preview?columns=time,note", own, 400,
       "请先为每列选择含义：至少一列时间和一列金额"},
      {"/api/import?map_income=x", own, 400, "非法 map_income 参数: x"},
      {"/api/import/preview?map_expense=a:", own, 400, "非法 map_expense 参数: a:"},
      {"/api/import", "a,b\n1,2\n", 400, "无法识别文件的格式，请指定各列的含义"},
      // GB18030 bytes sent as they are.
      {"/api/import/preview", own + "1,\xd6\xa7\xb3\xf6,1.00,x,,2024-05-01 12:00:00,\n", 400,
       "文件须为 UTF-8 编码的文本"},
      {"/api/import", own + "1,支出,1.00,餐饮,,2024-05-01 12:00:00,\n2,支出,1.0.0,餐饮,,x,\n", 400,
       "第 3 行: 金额无法识别: 1.0.0"},
  };
  for (const Case& c : cases) {
    const auto a = Do("POST", c.target, c.body);
    EXPECT_EQ(c.status, a.status) << c.target;
    EXPECT_EQ("{\"error\":\"" + c.error + "\"}\n", a.body) << c.target;
  }
  // The last file has a readable row before the bad one, so zero counts also show that one
  // unreadable row keeps the whole file out.
  EXPECT_EQ(0, Count("categories"));
  EXPECT_EQ(0, Count("transactions"));
}

// A bill category of both types is mapped once per type; a plan that books
// a row under a category of the other type is refused, whatever form of
// mapping asks for it.
TEST_F(ImportEndpointsTest, MappingsPerType) {
  const std::string food = std::to_string(AddCategory("餐饮"));
  const std::string salary = std::to_string(AddCategory("工资", "income"));
  // One category name in both types: -5 is an expense and 8 an income. The escaped name in the
  // targets below is this same 红包.
  const std::string file = "2024-05-01,-5,红包\n2024-05-02,8,红包\n";
  const std::string columns = "?columns=time,amount,category&";
  struct Case {
    std::string target, error;
  } refused[] = {
      {"/api/import/preview" + columns + "map=%E7%BA%A2%E5%8C%85:" + food,
       "「红包」的收入行不能记入支出分类「餐饮」"},
      {"/api/import" + columns + "map_income=%E7%BA%A2%E5%8C%85:" + food,
       "「红包」的收入行不能记入支出分类「餐饮」"},
      {"/api/import" + columns + "map_expense=%E7%BA%A2%E5%8C%85:" + salary,
       "「红包」的支出行不能记入收入分类「工资」"},
  };
  // In the first case the mapping without a type suits the expense row but also catches the income
  // row, which cannot go under an expense category. The other two name the wrong type outright.
  for (const Case& c : refused) {
    const auto a = Do("POST", c.target, file);
    EXPECT_EQ(400, a.status) << c.target;
    EXPECT_EQ("{\"error\":\"" + c.error + "\"}\n", a.body) << c.target;
  }
  // In each refused import one of the two rows had no conflict, and it was not stored either.
  EXPECT_EQ(0, Count("transactions"));

  // With one mapping per type, -5 goes to 餐饮 and 8 to 工资. Both exist already, so no category is
  // created and the count stays at two.
  const auto a = Do("POST",
                    "/api/import" + columns + "map_expense=%E7%BA%A2%E5%8C%85:" + food +
                        "&map_income=%E7%BA%A2%E5%8C%85:" + salary,
                    file);
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("{\"entries_created\":2,\"categories_created\":0,\"rows_skipped\":0}\n", a.body);
  EXPECT_EQ(2, Count("categories"));
}

TEST_F(ImportEndpointsTest, BackupIsADownloadOfTheDatabase) {
  AddEntry("expense", 1, AddCategory("餐饮"), "", "2024-05-01T12:00:00+08:00");
  const auto a = Do("GET", "/api/backup");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ("application/vnd.sqlite3", a.content_type);
  EXPECT_TRUE(
      a.raw->Header("Content-Disposition").starts_with("attachment; filename=\"mavrel-backup-"));
  // The length is given because the SQLite file header ends in a zero byte, at which a string
  // built from the bare literal would stop, leaving 15 bytes.
  EXPECT_EQ(std::string("SQLite format 3\0", 16), a.body.substr(0, 16));

  // Closed before the removal: an open handle can keep a removed file readable on some systems and
  // block the removal on others.
  CloseDatabase();
  std::filesystem::remove(dir_.path() / "mavrel.db");
  const auto failed = Do("GET", "/api/backup");
  // A 500 with a JSON type shows that the failure was found before the download's status and
  // headers were sent.
  EXPECT_EQ(500, failed.status);
  EXPECT_EQ("application/json; charset=utf-8", failed.content_type);
}

}  // namespace
}  // namespace mavrel::interfaces::api
