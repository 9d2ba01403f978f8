/*
 * Checks the category routes end to end: list order, create, update, delete and merge, with the
 * exact text of each refusal. Every test adds its own categories through the fixture or the API,
 * and many expectations rely on ids being given out from 1 in order of creation. Tables of cases
 * pin down which error wins when a request has several faults. After refusals the tests read the
 * list or tree again to show that nothing changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "composition/api_fixture.hpp"

namespace mavrel::interfaces::api {
namespace {

using apitest::Err;
using apitest::kJson;

class CategoryApi : public apitest::ApiTest {};

TEST_F(CategoryApi, ListIsEmptyArrayThenCategoriesInOrder) {
  auto a = Do("GET", "/api/categories");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(kJson, a.content_type);
  EXPECT_EQ("[]\n", a.body);

  AddCategory("工资", "income");
  AddCategory("餐饮 & 外卖");
  a = Do("GET", "/api/categories?ignored=1");
  EXPECT_EQ(200, a.status);
  EXPECT_EQ(
      0u, a.body.find(R"([{"id":2,"name":"餐饮 \u0026 外卖","type":"expense","parent_id":null,)"));
  EXPECT_NE(std::string::npos, a.body.find(R"(},{"id":1,"name":"工资","type":"income",)"));
  EXPECT_EQ('\n', a.body.back());
}

TEST_F(CategoryApi, Create) {
  // The key "NAME" fills the name field, so keys match without regard to case.
  auto a = Do("POST", "/api/categories",
              R"({"NAME":"餐饮","type":"expense","sort_order":3,"icon":"🍜"})");
  ASSERT_EQ(201, a.status) << a.body;
  EXPECT_EQ(kJson, a.content_type);
  EXPECT_EQ(0u,
            a.body.find(R"({"id":1,"name":"餐饮","type":"expense","parent_id":null,"sort_order":3,)"
                        R"("icon":"🍜","created_at":")"));
  // created_at and updated_at are the same clock reading.
  const size_t c = a.body.find("\"created_at\":\"") + 14;
  // 14 is the length of "created_at":" and equally of "updated_at":", quotes included, so both
  // offsets land on the first character of the time.
  const size_t u = a.body.find("\"updated_at\":\"") + 14;
  EXPECT_EQ(a.body.substr(c, a.body.find('"', c) - c), a.body.substr(u, a.body.find('"', u) - u));

  // Parent 1 is the category created just above.
  a = Do("POST", "/api/categories", R"({"name":"午餐","type":"expense","parent_id":1})");
  EXPECT_EQ(201, a.status);
  EXPECT_NE(std::string::npos, a.body.find(R"("parent_id":1,)"));
}

TEST_F(CategoryApi, CreateFailures) {
  struct Case {
    std::string body;
    int status;
    std::string answer;
  };
  // With both name and type bad the name is reported, so it is checked first. An empty body ends
  // in EOF and one cut off inside the object in unexpected EOF. A missing parent is answered 400
  // rather than 404, since it is named in the body and not in the path.
  const std::vector<Case> cases = {
      {R"({"name":"","type":"expense"})", 400, Err("分类名称不能为空")},
      {R"({"name":"x","type":"Income"})", 400, Err("分类类型必须为 income/expense")},
      {R"({"name":"","type":"Income"})", 400, Err("分类名称不能为空")},
      {R"({"name":"x","type":"expense","color":"red"})", 400,
       Err(R"(请求体解析失败: json: unknown field \"color\")")},
      {"", 400, Err("请求体解析失败: EOF")},
      {R"({"name":"x")", 400, Err("请求体解析失败: unexpected EOF")},
      {R"({"name":"x","type":"expense","parent_id":99})", 400, Err("父分类不存在: 99")},
  };
  for (const Case& c : cases) {
    const auto a = Do("POST", "/api/categories", c.body);
    EXPECT_EQ(c.status, a.status) << c.body;
    EXPECT_EQ(c.answer, a.body) << c.body;
    EXPECT_EQ(kJson, a.content_type);
  }
  // None of the refused bodies may have created a category.
  EXPECT_EQ("[]\n", Do("GET", "/api/categories").body);
}

TEST_F(CategoryApi, DuplicateNameAnswers409) {
  AddCategory("餐饮");
  const int64_t other = AddCategory("交通");
  auto a = Do("POST", "/api/categories", R"({"name":"餐饮","type":"expense"})");
  EXPECT_EQ(409, a.status);
  EXPECT_EQ(Err("分类已存在"), a.body);
  // Renaming into a taken name conflicts just as creating it does.
  a = Do("PUT", "/api/categories/" + std::to_string(other), R"({"name":"餐饮"})");
  EXPECT_EQ(409, a.status);
  EXPECT_EQ(Err("分类已存在"), a.body);
  // The same name is free under the other type, so a name has to be unique within its type, not
  // across both.
  EXPECT_EQ(201, Do("POST", "/api/categories", R"({"name":"餐饮","type":"income"})").status);
}

TEST_F(CategoryApi, Update) {
  const int64_t id = AddCategory("餐饮");
  // The id in the path may carry a plus sign and leading zeros: +001 is read as 1. The body leaves
  // out the type, which stays "expense".
  auto a =
      Do("PUT", "/api/categories/+00" + std::to_string(id), R"({"name":"吃饭","sort_order":5})");
  ASSERT_EQ(200, a.status) << a.body;
  EXPECT_EQ(0u, a.body.find(
                    R"({"id":1,"name":"吃饭","type":"expense","parent_id":null,"sort_order":5,)"));
  // created_at is the stored one, in whole seconds.
  EXPECT_NE(std::string::npos, a.body.find(R"("created_at":"0001-01-01T00:00:00Z")"));
}

TEST_F(CategoryApi, UpdateFailuresInOrder) {
  AddCategory("餐饮");
  struct Case {
    std::string target;
    std::string body;
    int status;
    std::string answer;
  };
  // The cases follow the order of the checks: path id, then body, then the lookup. "abc" is
  // refused although its body is not JSON either. 9223372036854775808 is one more than an int64
  // holds, so it is a bad id, while -3 is a readable number that matches no row and gives 404.
  const std::vector<Case> cases = {
      {"/api/categories/abc", "not json", 400, Err("非法分类ID")},
      {"/api/categories/9223372036854775808", "{}", 400, Err("非法分类ID")},
      {"/api/categories/1", "[1]", 400,
       Err("请求体解析失败: json: cannot unmarshal array into Go value of type dto.CategoryInput")},
      {"/api/categories/999999", R"({"name":"x"})", 404, Err("分类不存在: 999999")},
      {"/api/categories/-3", R"({"name":"x"})", 404, Err("分类不存在: -3")},
  };
  for (const Case& c : cases) {
    const auto a = Do("PUT", c.target, c.body);
    EXPECT_EQ(c.status, a.status) << c.target;
    EXPECT_EQ(c.answer, a.body) << c.target;
  }
}

TEST_F(CategoryApi, Delete) {
  // Two categories are made undeletable in different ways, one by three entries and one by a
  // sub-category. Those numbers return in the 409 messages below.
  const int64_t used = AddCategory("餐饮");
  const int64_t spare = AddCategory("交通");
  for (int i = 0; i < 3; ++i) AddEntry("expense", 100, used, "", "2024-05-01T12:00:00+08:00");
  const int64_t parent = AddCategory("购物");
  ASSERT_EQ(201,
            Do("POST", "/api/categories",
               R"({"name":"衣服","type":"expense","parent_id":)" + std::to_string(parent) + "}")
                .status);

  struct Case {
    std::string target;
    int status;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"/api/categories/x", 400, Err("非法分类ID")},
      {"/api/categories/" + std::to_string(used), 409,
       Err("分类下存在流水引用，禁止删除 (引用流水 3 条)")},
      {"/api/categories/424242", 404, Err("分类不存在: 424242")},
      {"/api/categories/" + std::to_string(parent), 409,
       Err("分类下存在子分类，禁止删除 (子分类 1 个)")},
  };
  for (const Case& c : cases) {
    // DELETE takes no body, so the text sent along must have no effect.
    const auto a = Do("DELETE", c.target, "ignored body");
    EXPECT_EQ(c.status, a.status) << c.target;
    EXPECT_EQ(c.answer, a.body) << c.target;
  }

  const auto a = Do("DELETE", "/api/categories/" + std::to_string(spare));
  EXPECT_EQ(204, a.status);
  EXPECT_EQ("", a.body);
  EXPECT_EQ("", a.content_type);
  // A 204 has no body: the handler must not write even an empty piece, and no content type is set.
  EXPECT_EQ(0, a.raw->writes);
  // Deleting again finds nothing, so a repeated request gives 404, not another 204.
  EXPECT_EQ(404, Do("DELETE", "/api/categories/" + std::to_string(spare)).status);
  // Four categories were added and one removed; the refused deletions left the other three in
  // place.
  EXPECT_EQ(3u, cats_->List(ctx_)->size());
}

TEST_F(CategoryApi, StorageFailuresAnswer500) {
  // With the database closed, every request below reaches storage and fails there. The inputs are
  // well formed, since otherwise a 400 would come first.
  CloseDatabase();
  const std::string closed = Err("sql: database is closed");
  EXPECT_EQ(closed, Do("GET", "/api/categories").body);
  for (const auto& [method, target, body] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"GET", "/api/categories", ""},
           {"POST", "/api/categories", R"({"name":"x","type":"income"})"},
           {"PUT", "/api/categories/1", "{}"},
           {"DELETE", "/api/categories/1", ""},
       }) {
    const auto a = Do(method, target, body);
    EXPECT_EQ(500, a.status) << method;
    EXPECT_EQ(closed, a.body) << method;
  }
}

class MergeApi : public CategoryApi {
 protected:
  // The new category's id.
  int64_t Post(const std::string& body) {
    const auto a = Do("POST", "/api/categories", body);
    EXPECT_EQ(201, a.status) << a.body;
    // The answer starts with {"id": which is 6 characters long; stoll reads the digits after it
    // and stops at the comma.
    return std::stoll(a.body.substr(6));
  }
  std::string Merge(int64_t id, int64_t into) {
    const auto a = Do("POST", "/api/categories/" + std::to_string(id) + "/merge",
                      "{\"into_id\":" + std::to_string(into) + "}");
    // Status and body are joined so that one comparison covers both.
    return std::to_string(a.status) + " " + a.body;
  }
  // "id:parent" of every category, in list order.
  std::string Tree() {
    // Scans the raw JSON instead of parsing it. Each "{"id":" marks a category; the id begins 6
    // characters on and the parent 12 characters after the start of its key, both ending at the
    // next comma. A category 2 under 1 becomes "2:1 ", and a top-level one shows null.
    const std::string body = Do("GET", "/api/categories").body;
    std::string out;
    for (size_t at = body.find("{\"id\":"); at != std::string::npos;
         at = body.find("{\"id\":", at + 1)) {
      const size_t parent = body.find("\"parent_id\":", at) + 12;
      out += body.substr(at + 6, body.find(',', at) - at - 6) + ":" +
             body.substr(parent, body.find(',', parent) - parent) + " ";
    }
    return out;
  }
};

TEST_F(MergeApi, MovesEntriesAndSubCategoriesThenDeletesTheCategory) {
  // The parent ids in the bodies are written out, so the three must be created in this order to
  // form the chain 1, 2, 3.
  const int64_t food = Post(R"({"name":"餐饮","type":"expense"})");                      // 1
  const int64_t eating_out = Post(R"({"name":"外食","type":"expense","parent_id":1})");  // 2
  const int64_t fast = Post(R"({"name":"快餐","type":"expense","parent_id":2})");        // 3
  AddEntry("expense", 100, food, "", "2024-05-01T12:00:00+08:00");
  AddEntry("expense", 200, eating_out, "", "2024-05-02T12:00:00+08:00");
  AddEntry("expense", 300, eating_out, "", "2024-05-03T12:00:00+08:00");
  EXPECT_EQ("1:null 2:1 3:2 ", Tree());  // kept, so the next answer shows the change is seen

  // Into its own parent: its sub-category moves up with its entries.
  EXPECT_EQ("200 {\"moved\":2}\n", Merge(eating_out, food));
  // The answer's 2 counts the two entries moved and not the sub-category, which now hangs under 1.
  EXPECT_EQ("1:null 3:1 ", Tree());
  // All three entries are now counted under the surviving category: 100 + 200 + 300 = 600.
  EXPECT_EQ(
      R"([{"category_id":1,"category_name":"餐饮","type":"expense","total_amount":600,"count":3}])"
      "\n",
      Do("GET", "/api/statistics/by_category").body);
  // A category without entries merges too.
  EXPECT_EQ("200 {\"moved\":0}\n", Merge(fast, food));
  EXPECT_EQ("1:null ", Tree());
}

TEST_F(MergeApi, RefusalsChangeNothing) {
  // Builds the chain 1, 2, 3 and a second top-level category 4, which has a sub-category of the
  // same name as 2. That is allowed while the parents differ.
  const int64_t food = Post(R"({"name":"餐饮","type":"expense"})");                  // 1
  const int64_t drinks = Post(R"({"name":"饮料","type":"expense","parent_id":1})");  // 2
  const int64_t tea = Post(R"({"name":"茶","type":"expense","parent_id":2})");       // 3
  const int64_t shop = Post(R"({"name":"购物","type":"expense"})");                  // 4
  Post(R"({"name":"饮料","type":"expense","parent_id":4})");                         // 5
  const int64_t pay = Post(R"({"name":"工资","type":"income"})");                    // 6
  AddEntry("expense", 100, shop, "", "2024-05-01T12:00:00+08:00");
  // Taken before the refusals and compared at the end.
  const std::string before = Tree();
  // When both ids are unknown the source is reported. Tea is two levels below food, so the check
  // for descendants looks past direct children. Merging 4 into 1 would bring two sub-categories
  // named 饮料 under one parent, hence the conflict.
  const std::vector<std::tuple<int64_t, int64_t, std::string>> cases = {
      {food, food, "400 " + Err("不能合并到自身")},
      {food, pay, "400 " + Err("只能合并到同类型的分类")},
      {99, food, "404 " + Err("分类不存在: 99")},
      {food, 98, "404 " + Err("分类不存在: 98")},
      {99, 98, "404 " + Err("分类不存在: 99")},
      {food, drinks, "400 " + Err("不能合并到自己的子分类")},
      {food, tea, "400 " + Err("不能合并到自己的子分类")},
      {shop, food, "409 " + Err("合并后子分类重名: 饮料")},
  };
  for (const auto& [id, into, want] : cases) {
    EXPECT_EQ(want, Merge(id, into)) << id << " into " << into;
  }
  // A missing, zero or negative target gets the same message, while a wrong type or an unknown key
  // is reported by the decoder.
  const std::vector<std::pair<std::string, std::string>> bodies = {
      {"", "请求体解析失败: EOF"},
      {"{}", "请求体解析失败: into_id 必须为正整数"},
      {R"({"into_id":0})", "请求体解析失败: into_id 必须为正整数"},
      {R"({"into_id":-1})", "请求体解析失败: into_id 必须为正整数"},
      {R"({"into_id":"1"})",
       "请求体解析失败: json: cannot unmarshal string into Go struct field "
       "CategoryMerge.into_id of type int64"},
      {R"({"into":1})", R"(请求体解析失败: json: unknown field \"into\")"},
  };
  for (const auto& [body, message] : bodies) {
    const auto a = Do("POST", "/api/categories/4/merge", body);
    EXPECT_EQ(400, a.status) << body;
    EXPECT_EQ(Err(message), a.body) << body;
  }
  // The target in the body is valid, so the refusal comes from the path id alone.
  EXPECT_EQ("400 " + Err("非法分类ID"), [&] {
    const auto a = Do("POST", "/api/categories/x/merge", R"({"into_id":1})");
    return std::to_string(a.status) + " " + a.body;
  }());
  EXPECT_EQ(before, Tree());
  // The entry of category 4 was not moved by the refused merge into 1.
  EXPECT_EQ("1|1", apitest::Ids(Do("GET", "/api/transactions?category_id=4").body));
}

}  // namespace
}  // namespace mavrel::interfaces::api
