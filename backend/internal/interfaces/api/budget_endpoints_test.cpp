/*
 * Drives the budget routes through the whole API and compares statuses and bodies. One test sends
 * settings that must be refused and then checks that none was stored. The other follows two
 * settings through creation, replacement, a month's figures and removal, with each step building
 * on the ids and entries left by the one before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/api_fixture.hpp"

namespace mavrel::interfaces::api {
namespace {

using apitest::Err;

class BudgetApi : public apitest::ApiTest {};

TEST_F(BudgetApi, RefusedSettingsChangeNothing) {
  AddCategory("工资", "income");
  const int64_t food = AddCategory("餐饮");
  const std::string food_id = std::to_string(food);
  struct Case {
    std::string body;
    int status;
    std::string answer;
  };
  const std::string month_text = Err("月份格式必须为 YYYY-MM");
  const std::string amount_text = Err("预算金额必须在 0 到 100000000000 分(10 亿元)之间");
  // Category 1 is the income category added first, and 99 does not exist. 100000000001 is one
  // above the upper limit. A missing amount is refused although 0 is within the range, so absence
  // is not read as zero; a missing rollover is accepted, but an empty one is not.
  const std::vector<Case> cases = {
      {R"({"category_id":1,"amount":100,"from_month":"2024-06","rollover":"none"})", 400,
       Err("只能为支出分类设置预算")},
      {R"({"category_id":99,"amount":100,"from_month":"2024-06","rollover":"none"})", 404,
       Err("分类不存在: 99")},
      {R"({"category_id":null,"amount":100,"from_month":"2024-6","rollover":"none"})", 400,
       month_text},
      {R"({"amount":100,"from_month":"2024-06-01"})", 400, month_text},
      {R"({"amount":100,"rollover":"none"})", 400, month_text},
      {R"({"amount":-1,"from_month":"2024-06"})", 400, amount_text},
      {R"({"amount":100000000001,"from_month":"2024-06"})", 400, amount_text},
      {R"({"from_month":"2024-06"})", 400, amount_text},
      {R"({"amount":1,"from_month":"2024-06","rollover":"all"})", 400,
       Err("结转方式必须为 none/surplus/both")},
      {R"({"amount":1,"from_month":"2024-06","rollover":""})", 400,
       Err("结转方式必须为 none/surplus/both")},
      {R"({"amount":"1","from_month":"2024-06"})", 400,
       Err(R"(请求体解析失败: json: cannot unmarshal string into Go struct field )"
           R"(BudgetInput.amount of type int64)")},
      {R"({"amount":1,"month":"2024-06"})", 400,
       Err(R"(请求体解析失败: json: unknown field \"month\")")},
  };
  for (const Case& c : cases) {
    const auto a = Do("PUT", "/api/budgets", c.body);
    EXPECT_EQ(c.status, a.status) << c.body;
    EXPECT_EQ(c.answer, a.body) << c.body;
  }
  // An empty list shows that no refused body left a setting behind.
  EXPECT_EQ("[]\n", Do("GET", "/api/budgets/settings").body);
  EXPECT_EQ(month_text, Do("GET", "/api/budgets?month=2024-13").body);
  EXPECT_EQ(400, Do("GET", "/api/budgets?month=%zz").status);
  EXPECT_EQ(Err("预算设置不存在: 5"), Do("DELETE", "/api/budgets/settings/5").body);
  EXPECT_EQ(404, Do("DELETE", "/api/budgets/settings/5").status);
  EXPECT_EQ(Err("非法预算设置ID"), Do("DELETE", "/api/budgets/settings/x").body);
}

// Set, replace, read a month, remove; the month's answer is read afresh
// after every write.
TEST_F(BudgetApi, SettingsAndTheMonthTheyMake) {
  const int64_t food = AddCategory("餐饮");
  const std::string id = std::to_string(food);
  auto a = Do(
      "PUT", "/api/budgets",
      R"({"category_id":)" + id + R"(,"amount":100000,"from_month":"2024-03","rollover":"both"})");
  ASSERT_EQ(200, a.status) << a.body;
  EXPECT_EQ(0u, a.body.find(R"({"id":1,"category_id":)" + id +
                            R"(,"amount":100000,"from_month":"2024-03","rollover":"both",)"));
  // Without category_id the setting is the total budget, stored as null, and a missing rollover
  // becomes "none".
  a = Do("PUT", "/api/budgets", R"({"amount":500000,"from_month":"2024-03"})");
  ASSERT_EQ(200, a.status) << a.body;
  EXPECT_EQ(0u, a.body.find(R"({"id":2,"category_id":null,"amount":500000,)"
                            R"("from_month":"2024-03","rollover":"none",)"));
  // Same category and same month as the setting before, so it replaces that one: the id stays 2
  // while amount and rollover change.
  a = Do("PUT", "/api/budgets", R"({"amount":400000,"from_month":"2024-03","rollover":"surplus"})");
  EXPECT_EQ(0u, a.body.find(R"({"id":2,"category_id":null,"amount":400000,)"));
  a = Do("GET", "/api/budgets/settings");
  // The total budget comes first although it was stored after the category's setting.
  EXPECT_EQ(0u, a.body.find(R"([{"id":2,"category_id":null,"amount":400000,)"));
  EXPECT_NE(std::string::npos, a.body.find(R"(},{"id":1,"category_id":)" + id));

  // The March spending exceeds the category's budget of 100000 but not the total of 400000, so
  // April gets one negative and one positive carry.
  AddEntry("expense", 130000, food, "", "2024-03-09T12:00:00+08:00");
  const std::string april = "/api/budgets?month=2024-04";
  // Total: 400000 - 130000 carries 270000, and with April's 400000 there are 670000 available.
  // Category: 100000 - 130000 carries -30000, which "both" lets through, leaving 70000.
  EXPECT_EQ(R"([{"category_id":null,"name":"总预算","budget":400000,"carried":270000,)"
            R"("available":670000,"spent":0,"remaining":670000,"share":0,"forecast":null,)"
            R"("per_day_left":0},)"
            R"({"category_id":)" +
                id +
                R"(,"name":"餐饮","budget":100000,"carried":-30000,"available":70000,)"
                R"("spent":0,"remaining":70000,"share":0,"forecast":null,"per_day_left":0}])"
                "\n",
            Do("GET", april).body);
  // The first instant of April at +08:00 is still 31 March in UTC, so counting it in April shows
  // that the month is not cut in UTC. Of the 70000 available, 35000 is a share of 0.5.
  AddEntry("expense", 35000, food, "", "2024-04-01T00:00:00+08:00");
  EXPECT_NE(std::string::npos,
            Do("GET", april).body.find(R"("spent":35000,"remaining":35000,"share":0.5,)"));

  a = Do("DELETE", "/api/budgets/settings/1");
  EXPECT_EQ(204, a.status);
  EXPECT_EQ("", a.body);
  // The category's row goes with its setting even though its entries remain.
  EXPECT_EQ(std::string::npos, Do("GET", april).body.find("餐饮"));
}

}  // namespace
}  // namespace mavrel::interfaces::api
