// The read endpoints keep their answers while the file is unchanged: every
// write, through the API or by another program, shows in the next answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composition/api_fixture.hpp"

namespace mavrel::interfaces::api {
namespace {

const std::vector<std::string> kTargets = {
    "/api/transactions?page=1&size=15",
    "/api/transactions?type=expense&start=2024-06-01&end=2024-06-30",
    "/api/statistics/summary",
    "/api/statistics/summary?start=2024-06-01&end=2024-06-30",
    "/api/statistics/by_category",
    "/api/statistics/by_category?start=2024-06-01&end=2024-06-30",
    "/api/categories",
};

class KeptReadsTest : public apitest::ApiTest {
 protected:
  // The answer of endpoints that have kept nothing yet.
  std::string Fresh(const std::string& target) {
    const auto fresh = MakeProgram();
    httpserver::ServeMux mux;
    fresh->RegisterApi(mux);
    httpserver::ResponseRecorder w;
    mux.ServeHttp(w, httpserver::TestRequest("GET", target));
    EXPECT_EQ(200, w.status) << target;
    return w.body;
  }

  // Every target twice (the second from what was kept) against a fresh read.
  void ExpectFreshAnswers(const std::string& after) {
    for (const std::string& target : kTargets) {
      const std::string fresh = Fresh(target);
      for (int time = 0; time < 2; ++time) {
        const auto answer = Do("GET", target);
        EXPECT_EQ(200, answer.status) << after << ": " << target;
        EXPECT_EQ(fresh, answer.body) << after << ": " << target;
      }
    }
  }

  void Sql(const std::string& sql) { ASSERT_TRUE(store_->DB().Exec(ctx_, sql)) << sql; }
};

TEST_F(KeptReadsTest, EveryWriteShowsInTheNextAnswer) {
  const int64_t food = AddCategory("餐饮");
  AddCategory("工资", "income");
  AddEntry("expense", 100, food, "早餐", "2024-06-01T08:00:00+08:00");
  AddEntry("income", 500000, 2, "", "2024-06-30T23:59:59+08:00");
  ExpectFreshAnswers("at the start");

  ASSERT_EQ(201, Do("POST", "/api/transactions",
                    R"({"type":"expense","amount":250,"category_id":1,"note":"午饭",)"
                    R"("happened_at":"2024-06-15T12:00:00+08:00"})")
                     .status);
  ExpectFreshAnswers("a POST");
  ASSERT_EQ(200, Do("PUT", "/api/transactions/3",
                    R"({"type":"expense","amount":260,"category_id":1,"note":"午饭",)"
                    R"("happened_at":"2024-05-31T12:00:00+08:00"})")
                     .status);
  ExpectFreshAnswers("a PUT into another month");
  ASSERT_EQ(200, Do("PUT", "/api/categories/1", R"({"name":"吃饭","type":"expense"})").status);
  ExpectFreshAnswers("a category renamed");
  ASSERT_EQ(204, Do("DELETE", "/api/transactions/1").status);
  ExpectFreshAnswers("a DELETE");

  // As another program writes the file.
  Sql("INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
      "VALUES('expense',7,1,'','2024-06-02T08:00:00Z','2024-06-02T08:00:00Z',"
      "'2024-06-02T08:00:00Z')");
  ExpectFreshAnswers("a foreign INSERT");
  Sql("UPDATE transactions SET note='改了' WHERE id=4");
  ExpectFreshAnswers("a foreign UPDATE of a note");
  Sql("UPDATE categories SET sort_order=9 WHERE id=2");
  ExpectFreshAnswers("a foreign UPDATE of a category");
  Sql("DELETE FROM transactions WHERE id=2");
  ExpectFreshAnswers("a foreign DELETE");
}

// What shows that the answers are kept: with the counting triggers gone,
// a write goes unseen until something counts again.
TEST_F(KeptReadsTest, AnAnswerIsKeptWhileTheCountsStay) {
  const int64_t food = AddCategory("餐饮");
  AddEntry("expense", 100, food, "", "2024-06-01T08:00:00+08:00");
  const std::string before = Do("GET", "/api/statistics/summary").body;
  Sql("DROP TRIGGER txn_changes_insert");
  AddEntry("expense", 50, food, "", "2024-06-02T08:00:00+08:00");
  EXPECT_EQ(before, Do("GET", "/api/statistics/summary").body);
  Sql("UPDATE txn_changes SET changes = changes + 1");
  EXPECT_EQ(Fresh("/api/statistics/summary"), Do("GET", "/api/statistics/summary").body);
  EXPECT_NE(before, Do("GET", "/api/statistics/summary").body);
}

}  // namespace
}  // namespace mavrel::interfaces::api
