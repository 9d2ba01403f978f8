/*
 * Sends HTTP requests through Do to the entry, batch and statistics routes and compares status,
 * content type and body, mostly byte for byte. Rows are seeded with AddCategory and AddEntry, and
 * the expectations count on ids rising from 1 in insertion order. Ids condenses a listing to its
 * ids, newest first, then "|" and the total, so "3|4" means entry 3 shown out of four matches.
 * Where a change is tested, a later read confirms what is stored, and BatchApi also reads before
 * the change so that an outdated kept answer would show up afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "composition/api_fixture.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::interfaces::api {
namespace {

using apitest::Err;
using apitest::Ids;
using apitest::kJson;

class TransactionApi : public apitest::ApiTest {
 protected:
  // Fixes the local zone so that a bare date has known bounds: start=2024-05-01 means midnight at
  // +08:00. Being a member, it is constructed after the ApiTest base but before SetUp and the test
  // body run.
  platform::ScopedLocalZone zone_{"Asia/Shanghai"};
};

TEST_F(TransactionApi, ListEmpty) {
  const auto a = Do("GET", "/api/transactions");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(kJson, a.content_type);
  // An empty result is an empty array with a zero total, never null, and the body ends in a
  // newline.
  EXPECT_EQ("{\"items\":[],\"total\":0}\n", a.body);
}

// The four entries sit on the edges of May at +08:00: one second before it, its first instant, its
// last second and the first instant of June. A bound that is off by a single second changes the
// expected ids.
TEST_F(TransactionApi, ListFilters) {
  const int64_t food = AddCategory("餐饮");
  const int64_t pay = AddCategory("工资", "income");
  AddEntry("expense", 100, food, "", "2024-04-30T23:59:59+08:00");  // 1
  AddEntry("income", 900, pay, "", "2024-05-01T00:00:00+08:00");    // 2
  AddEntry("expense", 200, food, "", "2024-05-31T23:59:59+08:00");  // 3
  AddEntry("expense", 300, food, "", "2024-06-01T00:00:00+08:00");  // 4

  // The total counts the matches, not the page: size=1&page=2 gives "3|4". Unusable paging values
  // are tolerated, so size=abc with page=-1 still lists all four, and a page number too big for an
  // integer yields an empty page with the total intact. An unknown type matches nothing with
  // status 200, whereas the by_category statistics refuse it with 400.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "4,3,2,1|4"},
      {"?type=income", "2|1"},
      {"?type=foo", "|0"},
      {"?category_id=" + std::to_string(food), "4,3,1|3"},
      {"?category_id=&start=&end=&type=", "4,3,2,1|4"},
      {"?start=2024-05-01&end=2024-05-31", "3,2|2"},
      {"?start=2024-05-01&start=2020-01-01", "4,3,2|3"},  // the first value counts
      {"?start=2024-06-01&end=2024-05-01", "|0"},         // not compared with each other
      {"?size=1", "4|4"},
      {"?size=1&page=2", "3|4"},
      {"?size=abc&page=-1", "4,3,2,1|4"},
      {"?size=2&page=99999999999999999999", "|4"},
  };
  for (const auto& [query, want] : cases) {
    const auto a = Do("GET", "/api/transactions" + query);
    EXPECT_EQ(200, a.status) << query;
    EXPECT_EQ(want, Ids(a.body)) << query;
  }
}

// One fault is reported per request, checked in the order category_id, start, end, so the second
// case names category_id although both dates are bad too.
TEST_F(TransactionApi, ListParameterFaultsInOrder) {
  // Dates must exist and be zero-padded. 2024-02-29 passes because 2024 is a leap year, which
  // leaves 2024-02-30 as the fault of its case; 2024-2-1 fails for its one-digit month and day.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"?category_id=x", "非法 category_id"},
      {"?category_id=1.5&start=bad&end=bad", "非法 category_id"},
      {"?start=bad&end=bad", "非法 start 日期"},
      {"?start=2024-13-01", "非法 start 日期"},
      {"?start=2024-02-29&end=2024-02-30", "非法 end 日期"},
      {"?end=2024-2-1", "非法 end 日期"},
  };
  for (const auto& [query, message] : cases) {
    const auto a = Do("GET", "/api/transactions" + query);
    EXPECT_EQ(400, a.status) << query;
    EXPECT_EQ(Err(message), a.body) << query;
  }
}

// The creation answer echoes the time as sent, milliseconds included, while a later read gives
// whole seconds. A client comparing the two texts will see them differ.
TEST_F(TransactionApi, CreateAnswersWhatWasSentThenListsWholeSeconds) {
  AddCategory("餐饮");
  const auto a = Do("POST", "/api/transactions",
                    R"({"type":"expense","amount":1250,"category_id":1,"note":"午饭 <加蛋>",)"
                    R"("happened_at":"2024-05-01T12:30:45.123+08:00"})");
  ASSERT_EQ(201, a.status) << a.body;
  EXPECT_EQ(kJson, a.content_type);
  EXPECT_EQ(
      0u, a.body.find(
              R"({"id":1,"type":"expense","amount":1250,"category_id":1,)"
              R"("note":"午饭 \u003c加蛋\u003e","happened_at":"2024-05-01T12:30:45.123+08:00",)"));
  const auto listed = Do("GET", "/api/transactions");
  // The .123 is gone, but the +08:00 offset is kept.
  EXPECT_NE(std::string::npos, listed.body.find(R"("happened_at":"2024-05-01T12:30:45+08:00")"));

  // Without happened_at the zero time is stored.
  const auto zero =
      Do("POST", "/api/transactions", R"({"type":"income","amount":1,"category_id":1})");
  EXPECT_EQ(201, zero.status);
  EXPECT_NE(std::string::npos, zero.body.find(R"("happened_at":"0001-01-01T00:00:00Z")"));
}

// Each body breaks a different rule, and the message shows which check comes first. "Expense" with
// amount 0 is refused for its type, so type is checked before amount and is case-sensitive; the
// unknown field "colour" stops the request during decoding.
TEST_F(TransactionApi, CreateFailures) {
  AddCategory("餐饮");
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {R"({"type":"expense","amount":0,"category_id":1})", 400, "金额必须为正整数(分)"},
      {R"({"type":"expense","amount":-5,"category_id":1})", 400, "金额必须为正整数(分)"},
      {R"({"type":"expense","amount":12.5,"category_id":1})", 400,
       "请求体解析失败: json: cannot unmarshal number 12.5 into Go struct field "
       "TransactionInput.amount of "
       "type int64"},
      {R"({"type":"Expense","amount":0,"category_id":1})", 400, "流水类型必须为 income/expense"},
      {R"({"type":"expense","amount":5,"category_id":77})", 400, "分类不存在"},
      {"", 400, "请求体解析失败: EOF"},
      {R"({"type":"expense","amount":5,"colour":1})", 400,
       R"(请求体解析失败: json: unknown field \"colour\")"},
  };
  for (const auto& [body, status, message] : cases) {
    const auto a = Do("POST", "/api/transactions", body);
    EXPECT_EQ(status, a.status) << body;
    EXPECT_EQ(Err(message), a.body) << body;
  }
  // Read once after all the refused bodies: if any of them had stored a row, the total would not
  // be 0.
  EXPECT_EQ("{\"items\":[],\"total\":0}\n", Do("GET", "/api/transactions").body);
}

// The entry keeps the -05:00 offset it was given instead of being converted to the local zone,
// while created_at and updated_at show the fixture's time at +08:00. There is no account_id key,
// since the entry has no account.
TEST_F(TransactionApi, GetOne) {
  const int64_t food = AddCategory("餐饮");
  const int64_t id = AddEntry("expense", 5, food, "旧", "2019-01-02T03:04:05-05:00");
  auto a = Do("GET", "/api/transactions/" + std::to_string(id));
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(R"({"id":1,"type":"expense","amount":5,"category_id":1,"note":"旧",)"
            R"("happened_at":"2019-01-02T03:04:05-05:00","created_at":"2024-06-01T09:00:00+08:00",)"
            R"("updated_at":"2024-06-01T09:00:00+08:00"})"
            "\n",
            a.body);
  a = Do("GET", "/api/transactions/999");
  EXPECT_EQ(404, a.status);
  EXPECT_EQ(Err("流水不存在: 999"), a.body);
  // The id must be a whole number from first to last character: "1x" is refused with 400 rather
  // than read as 1, while a well-formed but unknown id gives 404.
  a = Do("GET", "/api/transactions/1x");
  EXPECT_EQ(400, a.status);
  EXPECT_EQ(Err("非法流水ID"), a.body);
}

// The refused updates run before the good one, against the same entry.
TEST_F(TransactionApi, Update) {
  const int64_t food = AddCategory("餐饮");
  const int64_t id = AddEntry("expense", 5, food, "", "2024-05-01T12:00:00+08:00");
  const std::string path = "/api/transactions/" + std::to_string(id);
  const std::string good =
      R"({"type":"income","amount":7,"category_id":1,"happened_at":"2024-05-02T00:00:00Z"})";
  // The cases pin the order of checks. A bad id wins over a body that is not JSON, and a body that
  // cannot be decoded is refused with 400 even though the entry exists. An unknown id with a good
  // body gives 404.
  const std::vector<std::tuple<std::string, std::string, int, std::string>> cases = {
      {"/api/transactions/abc", "not json", 400, Err("非法流水ID")},
      {path, "{", 400, Err("请求体解析失败: unexpected EOF")},
      {"/api/transactions/999", good, 404, Err("流水不存在: 999")},
      {path, R"({"type":"income","amount":0,"category_id":1})", 400, Err("金额必须为正整数(分)")},
  };
  for (const auto& [target, body, status, answer] : cases) {
    const auto a = Do("PUT", target, body);
    EXPECT_EQ(status, a.status) << target << " " << body;
    EXPECT_EQ(answer, a.body) << target << " " << body;
  }
  const auto a = Do("PUT", path, good);
  EXPECT_EQ(200, a.status);
  // Another prefix match: it ends after created_at, so the value of updated_at is left open. The
  // new happened_at keeps its Z form.
  EXPECT_EQ(
      0u, a.body.find(
              R"({"id":1,"type":"income","amount":7,"category_id":1,"note":"",)"
              R"("happened_at":"2024-05-02T00:00:00Z","created_at":"2024-06-01T09:00:00+08:00",)"));
}

// Deleting is not silently repeatable: the first call answers 204 with neither body nor content
// type, the second 404 because the entry is gone.
TEST_F(TransactionApi, Delete) {
  const int64_t id = AddEntry("expense", 5, AddCategory("餐饮"), "", "2024-05-01T12:00:00+08:00");
  const std::string path = "/api/transactions/" + std::to_string(id);
  auto a = Do("DELETE", "/api/transactions/1.0");
  EXPECT_EQ(400, a.status);
  EXPECT_EQ(Err("非法流水ID"), a.body);
  a = Do("DELETE", path);
  EXPECT_EQ(204, a.status);
  EXPECT_EQ("", a.body);
  EXPECT_EQ("", a.content_type);
  a = Do("DELETE", path);
  EXPECT_EQ(404, a.status);
  EXPECT_EQ(Err("流水不存在: " + std::to_string(id)), a.body);
}

TEST_F(TransactionApi, StorageFailuresAnswer500) {
  // From here on, storage calls fail, so each route below has to turn the storage error into a 500
  // that carries its text.
  CloseDatabase();
  // The PUT body "{}" has no amount, which would earn a 400 if it were validated first. The
  // expected 500 shows that storage is reached before the fields are checked.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"GET", "/api/transactions", ""},
      {"GET", "/api/transactions/1", ""},
      {"POST", "/api/transactions", R"({"type":"income","amount":1,"category_id":1})"},
      {"PUT", "/api/transactions/1", "{}"},
      {"DELETE", "/api/transactions/1", ""},
      {"GET", "/api/statistics/summary", ""},
      {"GET", "/api/statistics/by_category", ""},
  };
  for (const auto& [method, target, body] : cases) {
    const auto a = Do(method, target, body);
    EXPECT_EQ(500, a.status) << method << " " << target;
    EXPECT_EQ(Err("sql: database is closed"), a.body) << method << " " << target;
  }
}

// With no entries, the summary is all zeros and the category list is an empty array, both with
// usual success bodies.
TEST_F(TransactionApi, Statistics) {
  EXPECT_EQ("{\"income\":0,\"expense\":0,\"net\":0,\"count\":0}\n",
            Do("GET", "/api/statistics/summary").body);
  EXPECT_EQ("[]\n", Do("GET", "/api/statistics/by_category").body);

  const int64_t food = AddCategory("餐饮");
  const int64_t pay = AddCategory("工资", "income");
  AddEntry("expense", 100, food, "", "2024-04-30T23:59:59+08:00");
  AddEntry("income", 900, pay, "", "2024-05-01T00:00:00+08:00");
  AddEntry("expense", 200, food, "", "2024-05-31T23:59:59+08:00");
  AddEntry("expense", 50, AddCategory(""), "", "2024-05-15T00:00:00+08:00");

  auto a = Do("GET", "/api/statistics/summary?start=2024-05-01&end=2024-05-31");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(kJson, a.content_type);
  // April's 100 falls outside the range, while the entry in the last second of May counts: expense
  // 200 + 50 = 250, net 900 - 250 = 650, over three entries.
  EXPECT_EQ("{\"income\":900,\"expense\":250,\"net\":650,\"count\":3}\n", a.body);
  a = Do("GET", "/api/statistics/by_category?start=2024-05-01&end=");
  EXPECT_EQ(200, a.status);
  // An empty end leaves the range open. Expense rows come before income although 900 is the
  // largest total, and within expense 200 precedes 50.
  EXPECT_EQ(
      R"([{"category_id":1,"category_name":"餐饮","type":"expense","total_amount":200,"count":1},)"
      R"({"category_id":3,"category_name":"未分类","type":"expense","total_amount":50,"count":1},)"
      R"({"category_id":2,"category_name":"工资","type":"income","total_amount":900,"count":1}])"
      "\n",
      a.body);

  // Both statistics routes must report date faults alike, with start checked before end.
  for (const char* endpoint : {"summary", "by_category"}) {
    const std::string base = std::string("/api/statistics/") + endpoint;
    EXPECT_EQ(Err("非法 start 日期"), Do("GET", base + "?start=2024-13-01").body);
    EXPECT_EQ(Err("非法 end 日期"), Do("GET", base + "?start=2024-05-01&end=bad").body);
    const auto both = Do("GET", base + "?start=bad&end=bad");
    EXPECT_EQ(400, both.status);
    EXPECT_EQ(Err("非法 start 日期"), both.body);
  }
}

TEST_F(TransactionApi, ByCategoryTakesEitherTypeOrBoth) {
  const int64_t food = AddCategory("餐饮");
  const int64_t pay = AddCategory("工资", "income");
  AddEntry("expense", 100, food, "", "2024-05-01T12:00:00+08:00");
  AddEntry("income", 900, pay, "", "2024-05-02T12:00:00+08:00");
  // Kept as the reference answer: an empty type parameter must reproduce it byte for byte.
  const std::string both = Do("GET", "/api/statistics/by_category").body;
  EXPECT_NE(std::string::npos, both.find("\"type\":\"income\""));
  EXPECT_NE(std::string::npos, both.find("\"type\":\"expense\""));
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"?type=income", 200, "工资"},
      {"?type=expense&start=2024-05-01", 200, "餐饮"},
      {"?type=", 200, both},
      {"?type=Income", 400, Err("非法类型参数")},
      {"?type=all", 400, Err("非法类型参数")},
      // The filters' own faults come first.
      {"?type=all&start=bad", 400, Err("非法 start 日期")},
  };
  for (const auto& [query, status, want] : cases) {
    const auto a = Do("GET", "/api/statistics/by_category" + query);
    EXPECT_EQ(status, a.status) << query;
    // For a single type, want holds a category name, so the body is checked for exactly one
    // object, counted by its opening brace, and for that name. In the other cases want is the
    // whole body.
    if (status == 200 && want != both) {
      EXPECT_EQ(1, std::count(a.body.begin(), a.body.end(), '{')) << query << a.body;
      EXPECT_NE(std::string::npos, a.body.find(want)) << query << a.body;
    } else {
      EXPECT_EQ(want, a.body) << query;
    }
  }
}

// Adds three categories and four entries, which get ids 1 to 3 and 1 to 4 in the order added. The
// request bodies below write these ids as literals, so reordering or inserting rows in SetUp
// breaks them.
class BatchApi : public TransactionApi {
 protected:
  void SetUp() override {
    TransactionApi::SetUp();
    food_ = AddCategory("餐饮");
    pay_ = AddCategory("工资", "income");
    transport_ = AddCategory("交通");
    AddEntry("expense", 100, food_, "午饭", "2024-05-01T12:00:00+08:00");       // 1
    AddEntry("expense", 200, food_, "晚饭", "2024-05-02T19:00:00+08:00");       // 2
    AddEntry("income", 5000, pay_, "工资", "2024-05-03T09:00:00+08:00");        // 3
    AddEntry("expense", 300, transport_, "打车", "2024-06-01T09:00:00+08:00");  // 4
  }
  // The ids listed (newest first) and the total, after a batch change.
  std::string Listed(const std::string& query = "") {
    return Ids(Do("GET", "/api/transactions" + query).body);
  }

  int64_t food_ = 0, pay_ = 0, transport_ = 0;
};

TEST_F(BatchApi, SetCategoryAndDeleteByIdsOrByTheListsFilter) {
  // Kept before the change, so the answers after it show the change is seen.
  EXPECT_EQ("2,1|2", Listed("?category_id=1"));
  // Id 2 is sent twice and 99 does not exist. The answer counts entries changed, not ids sent:
  // duplicates count once and unknown ids are passed over, giving 2.
  auto a = Do("POST", "/api/transactions/batch",
              R"({"ids":[1,2,99,2],"action":"set_category","category_id":3})");
  EXPECT_EQ(200, a.status) << a.body;
  EXPECT_EQ(kJson, a.content_type);
  EXPECT_EQ("{\"changed\":2}\n", a.body);
  EXPECT_EQ("|0", Listed("?category_id=1"));
  EXPECT_EQ("4,2,1|3", Listed("?category_id=3"));

  // The same conditions the list reads from its query: May's expenses with
  // "饭" in the note.
  const std::string may = R"("type":"expense","start":"2024-05-01","end":"2024-05-31","q":"饭")";
  // %E9%A5%AD is 饭 in percent-encoded UTF-8. Listing with the same conditions first shows which
  // entries the delete should take: 1 and 2, whose notes contain it; 3 is income and 4 lies in
  // June.
  EXPECT_EQ("2,1|2", Listed("?type=expense&start=2024-05-01&end=2024-05-31&q=%E9%A5%AD"));
  a = Do("POST", "/api/transactions/batch", "{\"filter\":{" + may + "},\"action\":\"delete\"}");
  EXPECT_EQ(200, a.status) << a.body;
  EXPECT_EQ("{\"changed\":2}\n", a.body);
  EXPECT_EQ("4,3|2", Listed());
  // The statistics must follow the deletion too: of category 3's three expenses, entry 4 with 300
  // remains.
  EXPECT_EQ(
      R"([{"category_id":3,"category_name":"交通","type":"expense","total_amount":300,"count":1}])"
      "\n",
      Do("GET", "/api/statistics/by_category?type=expense").body);
  // Nothing left to match.
  a = Do("POST", "/api/transactions/batch", "{\"filter\":{" + may + "},\"action\":\"delete\"}");
  EXPECT_EQ("{\"changed\":0}\n", a.body);
}

// A batch is all or nothing: each refused request must leave every entry as it was, including
// those that could have been changed.
TEST_F(BatchApi, RefusalsChangeNothing) {
  // One id plus 100000 more makes 100001, one over the limit. They are all the same id, so the
  // limit applies to the ids as sent, before duplicates are dropped.
  std::string too_many = R"({"action":"delete","ids":[1)";
  for (int i = 0; i < 100000; ++i) too_many += ",1";
  too_many += "]}";
  // In the first case entries 1 and 4 would fit the expense category 3, but income entry 3 does
  // not, so none is moved and the message counts 1. In the second, the empty filter selects all
  // four entries, and three of them are expenses that do not fit income category 2.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // An income entry never moves into an expense category, nor the reverse.
      {R"({"ids":[1,3,4],"action":"set_category","category_id":3})",
       "有 1 条流水的类型与目标分类不符，未做任何修改"},
      {R"({"filter":{},"action":"set_category","category_id":2})",
       "有 3 条流水的类型与目标分类不符，未做任何修改"},
      {R"({"ids":[1],"action":"set_category","category_id":99})", "分类不存在: 99"},
      {R"({"ids":[1],"action":"set_category"})", "改分类时必须给出 category_id"},
      {R"({"action":"delete"})", "请在 ids 和 filter 中选定且只选定一种"},
      {R"({"ids":[1],"filter":{},"action":"delete"})", "请在 ids 和 filter 中选定且只选定一种"},
      {R"({"ids":[],"action":"delete"})", "ids 不能为空"},
      {too_many, "一次最多处理 100000 条流水"},
      {R"({"ids":[1],"action":"move"})", "操作必须为 set_category 或 delete"},
      {R"({"ids":[1]})", "操作必须为 set_category 或 delete"},
      // The filter answers as the list does.
      {R"({"filter":{"start":"2024-13-01"},"action":"delete"})", "非法 start 日期"},
      {R"({"filter":{"category_id":"x"},"action":"delete"})", "非法 category_id"},
      {R"({"filter":{"min_amount":"5","max_amount":"1"},"action":"delete"})", "非法金额范围"},
      {"", "请求体解析失败: EOF"},
      {R"({"ids":"1,2","action":"delete"})",
       "请求体解析失败: json: cannot unmarshal string into Go struct field "
       "TransactionBatch.ids of type []int64"},
      {R"({"filter":{"page":"2"},"action":"delete"})",
       R"(请求体解析失败: json: unknown field \"page\")"},
  };
  for (const auto& [body, message] : cases) {
    const auto a = Do("POST", "/api/transactions/batch", body);
    // The oversized body is over 200,000 characters long, so failure messages show its first 80.
    EXPECT_EQ(400, a.status) << body.substr(0, 80);
    EXPECT_EQ(Err(message), a.body) << body.substr(0, 80);
  }
  // Checked once after all the cases: the four entries still exist, and entries 1 and 2 are still
  // in category 1.
  EXPECT_EQ("4,3,2,1|4", Listed());
  EXPECT_EQ("2,1|2", Listed("?category_id=1"));
}

}  // namespace
}  // namespace mavrel::interfaces::api
