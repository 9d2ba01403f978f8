// The note search, the amount range and the monthly figures through the
// API: every filter combination answers the same entries on the listing,
// the summary, the per-category totals and the months.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "composition/api_fixture.hpp"
#include "platform/scoped_local_zone.hpp"

namespace mavrel::interfaces::api {
namespace {

using apitest::Err;
using apitest::Ids;

struct Entry {
  std::string type;
  int64_t amount;
  int category;  // 1 餐饮 (expense), 2 工资 (income)
  std::string note;
  std::string happened_at;
};

// Entry i has id i + 1; every happened_at is distinct.
const std::vector<Entry> kEntries = {
    {"expense", 100, 1, "Coffee 星巴克", "2024-05-01T08:00:00+08:00"},
    {"expense", 2500, 1, "午餐 50%_off", "2024-05-15T12:00:00+08:00"},
    {"expense", 999, 1, "coffee beans", "2024-06-01T00:00:00+08:00"},
    {"income", 500000, 2, "工资 五月", "2024-05-31T23:59:59+08:00"},
    {"expense", 2500, 1, "50% off", "2024-06-10T09:00:00+08:00"},
    {"expense", 300, 1, "", "2024-06-20T18:30:00+08:00"},
    {"income", 100, 2, "COFFEE refund", "2024-07-01T10:00:00+08:00"},
    {"expense", 42, 1, "x_y", "2024-07-02T07:00:00+08:00"},
    {"expense", 7, 1, "Ünïcode ÄÖ", "2024-07-03T07:00:00+08:00"},
};

class SearchFilterApi : public apitest::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    AddCategory("餐饮");
    AddCategory("工资", "income");
    for (const Entry& e : kEntries) AddEntry(e.type, e.amount, e.category, e.note, e.happened_at);
  }

  // The answers the four endpoints give for exactly these entries (ids,
  // newest first), given the query's own bounds for the months.
  struct Expected {
    std::string list, summary, by_category, monthly;
  };
  static Expected For(const std::vector<int>& ids, const std::string& first_month,
                      const std::string& last_month) {
    Expected out;
    int64_t income = 0, expense = 0;
    std::map<int, std::pair<int64_t, int64_t>> by_category;  // id: total, count
    std::vector<int> category_order;
    std::map<std::string, std::vector<int64_t>> months;  // month: income, expense, count
    for (const int id : ids) {
      const Entry& e = kEntries[id - 1];
      (e.type == "income" ? income : expense) += e.amount;
      auto& c = by_category[e.category];
      if (c.second++ == 0) category_order.push_back(e.category);
      c.first += e.amount;
      auto& m = months[e.happened_at.substr(0, 7)];
      m.resize(3);
      m[e.type == "income" ? 0 : 1] += e.amount;
      ++m[2];
    }
    out.list = fmt::format("{}|{}", fmt::join(ids, ","), ids.size());
    out.summary = fmt::format("{{\"income\":{},\"expense\":{},\"net\":{},\"count\":{}}}\n", income,
                              expense, income - expense, ids.size());
    std::vector<std::string> rows;
    for (const int c : category_order) {
      rows.push_back(fmt::format(
          R"({{"category_id":{},"category_name":"{}","type":"{}","total_amount":{},"count":{}}})",
          c, c == 1 ? "餐饮" : "工资", c == 1 ? "expense" : "income", by_category[c].first,
          by_category[c].second));
    }
    out.by_category = fmt::format("[{}]\n", fmt::join(rows, ","));
    std::string first = first_month, last = last_month;
    if (first.empty() && !months.empty()) first = months.begin()->first;
    if (last.empty() && !months.empty()) last = months.rbegin()->first;
    rows.clear();
    for (std::string m = first; !m.empty() && m <= last;) {
      std::vector<int64_t> f = months.count(m) ? months[m] : std::vector<int64_t>{0, 0, 0};
      rows.push_back(fmt::format(R"({{"month":"{}","income":{},"expense":{},"net":{},"count":{}}})",
                                 m, f[0], f[1], f[0] - f[1], f[2]));
      const int month = std::stoi(m.substr(5)) % 12 + 1;
      m = fmt::format("{}-{:02}", std::stoi(m.substr(0, 4)) + (month == 1), month);
    }
    out.monthly = fmt::format("[{}]\n", fmt::join(rows, ","));
    return out;
  }

  platform::ScopedLocalZone zone_{"Asia/Shanghai"};
};

TEST_F(SearchFilterApi, EveryEndpointAnswersForTheSameEntries) {
  struct Case {
    std::string query;
    std::vector<int> ids;  // newest first
    std::string first_month = "", last_month = "";
  };
  const std::vector<Case> cases = {
      {"q=coffee", {7, 3, 1}},                 // Latin letters in any case, from the note index
      {"q=cO", {9, 7, 3, 1}},                  // two characters: read from the notes
      {"q=%E5%8D%88", {2}},                    // 午: one Chinese character
      {"q=%E4%BA%94%E6%9C%88", {4}},           // 五月
      {"q=%E6%98%9F%E5%B7%B4%E5%85%8B", {1}},  // 星巴克
      {"q=%C3%BC", {}},                        // ü: case of other letters is kept
      {"q=%C3%9C", {9}},                       // Ü
      {"q=%25", {5, 2}},                       // "%" is literal
      {"q=_", {8, 2}},                         // "_" is literal
      {"q=%25_o", {2}},
      {"q=50%25+o", {5}},  // "50% o": the space is part of the text
      {"q=zzz", {}},
      {"q=a%00b", {}},  // a NUL is a character like any other: no note holds one
      {"q=%00", {}},
      {"q=coffee%00", {}},
      {"q=+++", {9, 8, 7, 6, 5, 3, 4, 2, 1}},  // blank: no filter
      {"q=%E3%80%80", {9, 8, 7, 6, 5, 3, 4, 2, 1}},
      {"min_amount=2500", {5, 4, 2}},
      {"max_amount=100", {9, 8, 7, 1}},
      {"min_amount=100&max_amount=100", {7, 1}},  // both bounds inclusive
      {"min_amount=0&max_amount=", {9, 8, 7, 6, 5, 3, 4, 2, 1}},
      {"min_amount=500001", {}},
      {"min_amount=2500&max_amount=2500&type=expense", {5, 2}},
      {"q=coffee&type=income", {7}},
      {"q=coffee&category_id=1&max_amount=999", {3, 1}},
      {"q=coffee&start=2024-05-01&end=2024-06-01", {3, 1}, "2024-05", "2024-06"},
      {"q=off&start=2024-06-02", {7, 5}, "2024-06", ""},
      {"max_amount=300&end=2024-06-30", {6, 1}, "", "2024-06"},
      {"type=income&start=2024-05-31&end=2024-05-31", {4}, "2024-05", "2024-05"},
  };
  for (const Case& c : cases) {
    const Expected want = For(c.ids, c.first_month, c.last_month);
    const auto list = Do("GET", "/api/transactions?" + c.query);
    EXPECT_EQ(200, list.status) << c.query;
    EXPECT_EQ(want.list, Ids(list.body)) << c.query;
    EXPECT_EQ(want.summary, Do("GET", "/api/statistics/summary?" + c.query).body) << c.query;
    EXPECT_EQ(want.by_category, Do("GET", "/api/statistics/by_category?" + c.query).body)
        << c.query;
    EXPECT_EQ(want.monthly, Do("GET", "/api/statistics/monthly?" + c.query).body) << c.query;
  }
  // Paging and the total follow the filters.
  EXPECT_EQ("3|3", Ids(Do("GET", "/api/transactions?q=COFFEE&page=2&size=1").body));
  EXPECT_EQ("|3", Ids(Do("GET", "/api/transactions?q=COFFEE&page=4&size=1").body));
}

// The note index folds the Kelvin sign to k and the long s to s; the search
// folds only ASCII letters. Many matches walk the dates reading the notes,
// few take them from the index: both give the same page and total.
TEST_F(SearchFilterApi, OnlyAsciiLettersFoldWhateverPathTheSearchTakes) {
  AddEntry("expense", 1, 1, "\u212Aiwi 进口", "2024-08-01T00:00:00+08:00");  // id 10
  AddEntry("expense", 1, 1, "bu\u017Fy", "2024-08-02T00:00:00+08:00");       // id 11
  for (int day = 3; day <= 22; ++day) {                                      // ids 12..31
    AddEntry("expense", 1, 1, fmt::format("KIWI {}", day),
             fmt::format("2024-08-{:02}T00:00:00+08:00", day));
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"q=kiwi&size=3", "31,30,29|20"},
      {"q=kiwi&size=3&page=7", "13,12|20"},
      {"q=iwi&size=3", "31,30,29|21"},  // counted in the index alone
      {"q=iwi&size=3&page=7", "13,12,10|21"},
      {"q=%E2%84%AAIWI", "10|1"},  // the Kelvin sign as typed
      {"q=busy", "|0"},
      {"q=bu%C5%BFY", "11|1"},
      {"q=bu%C5%BFy", "11|1"},
  };
  for (const auto& [query, want] : cases) {
    EXPECT_EQ(want, Ids(Do("GET", "/api/transactions?" + query).body)) << query;
  }
}

TEST_F(SearchFilterApi, BadParametersAnswer400InTheListsOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"min_amount=-1", "非法金额范围"},
      {"min_amount=abc", "非法金额范围"},
      {"max_amount=1.5", "非法金额范围"},
      {"min_amount=%2B5", "非法金额范围"},
      {"max_amount=99999999999999999999", "非法金额范围"},
      {"min_amount=3&max_amount=2", "非法金额范围"},
      {"category_id=x&min_amount=-1", "非法 category_id"},
      {"start=2024-02-30&min_amount=-1", "非法 start 日期"},
      {"end=bad&max_amount=-1", "非法 end 日期"},
      {"q=%", "非法查询参数"},  // a bad escape never drops the search
      {"q=%zz", "非法查询参数"},
      {"q=%zz&q=coffee", "非法查询参数"},
      {"q=coffee;beans", "非法查询参数"},
      {"q=%zz&min_amount=-1", "非法查询参数"},
      {"end=bad&q=%", "非法 end 日期"},
  };
  for (const char* path : {"/api/transactions", "/api/statistics/summary",
                           "/api/statistics/by_category", "/api/statistics/monthly"}) {
    for (const auto& [query, message] : cases) {
      const auto a = Do("GET", std::string(path) + "?" + query);
      EXPECT_EQ(400, a.status) << path << "?" << query;
      EXPECT_EQ(Err(message), a.body) << path << "?" << query;
    }
  }
}

TEST_F(SearchFilterApi, MonthlySpansTheBoundsAndRefusesMoreThan1200Months) {
  EXPECT_EQ(For({}, "2024-01", "2024-02").monthly,
            Do("GET", "/api/statistics/monthly?start=2024-01-31&end=2024-02-01").body);
  EXPECT_EQ("[]\n", Do("GET", "/api/statistics/monthly?type=none").body);
  EXPECT_EQ(1200u, [&] {
    const std::string body =
        Do("GET", "/api/statistics/monthly?start=1925-01-01&end=2024-12-31").body;
    size_t n = 0;
    for (size_t at = body.find("\"month\""); at != std::string::npos;
         at = body.find("\"month\"", at + 1)) {
      ++n;
    }
    return n;
  }());
  const auto a = Do("GET", "/api/statistics/monthly?start=1924-12-01&end=2024-12-31");
  EXPECT_EQ(400, a.status);
  EXPECT_EQ(Err("时间范围过大"), a.body);
}

// One stray date must not hide the all-time months: without a range the
// newest 1,200 are answered, and only that answer says it was cut short.
TEST_F(SearchFilterApi, MonthlyWithoutARangeEndsWithTheNewestMonthAndSaysSo) {
  const std::string kClamped = "X-Mavrel-Range-Clamped";
  EXPECT_EQ("", Do("GET", "/api/statistics/monthly").raw->Header(kClamped));
  AddEntry("expense", 1, 1, "", "0001-01-01T00:00:00Z");
  for (const char* query : {"", "?q=", "?type=expense"}) {
    const auto all = Do("GET", std::string("/api/statistics/monthly") + query);
    EXPECT_EQ(200, all.status) << query;
    EXPECT_EQ("1", all.raw->Header(kClamped)) << query;
    EXPECT_EQ(0u, all.body.find(R"([{"month":"1924-08",)")) << query;
    EXPECT_NE(std::string::npos, all.body.find(R"({"month":"2024-07",)")) << query;
    EXPECT_EQ(std::string::npos, all.body.find(R"("month":"0001-01")")) << query;
  }
  for (const char* query : {"?start=0001-01-01&end=2024-07-31", "?end=2024-07-31"}) {
    const auto given = Do("GET", std::string("/api/statistics/monthly") + query);
    EXPECT_EQ(Err("时间范围过大"), given.body) << query;
    EXPECT_EQ("", given.raw->Header(kClamped)) << query;
  }
  EXPECT_EQ("", Do("GET", "/api/statistics/summary").raw->Header(kClamped));
}

// A reversed range is one rule whether or not both ends share a month.
TEST_F(SearchFilterApi, MonthlyRefusesAStartLaterThanTheEnd) {
  for (const char* query : {"start=2024-06-20&end=2024-06-10", "start=2024-07-01&end=2024-06-01"}) {
    const auto a = Do("GET", std::string("/api/statistics/monthly?") + query);
    EXPECT_EQ(400, a.status) << query;
    EXPECT_EQ("{\"error\":\"开始日期晚于结束日期\"}\n", a.body) << query;
  }
  EXPECT_EQ(200, Do("GET", "/api/statistics/monthly?start=2024-06-10&end=2024-06-10").status);
}

TEST_F(SearchFilterApi, TheExportFollowsTheFiltersAndIgnoresBadOnes) {
  const auto a = Do("GET", "/api/export/csv?q=coffee&min_amount=200&max_amount=x");
  EXPECT_EQ(200, a.status);
  EXPECT_NE(std::string::npos, a.body.find("coffee beans"));
  EXPECT_EQ(std::string::npos, a.body.find("Coffee 星巴克"));  // amount 100
  EXPECT_EQ(std::string::npos, a.body.find("COFFEE refund"));  // amount 100
  EXPECT_EQ(std::string::npos, a.body.find("午餐"));

  // The search text alone is never dropped: sent as given, or refused.
  const auto nul = Do("GET", "/api/export/csv?q=coffee%00");
  EXPECT_EQ(200, nul.status);
  EXPECT_EQ(std::string::npos, nul.body.find("offee"));
  for (const char* query : {"q=%", "q=%zz&start=bad"}) {
    const auto bad = Do("GET", std::string("/api/export/csv?") + query);
    EXPECT_EQ(400, bad.status) << query;
    EXPECT_EQ(Err("非法查询参数"), bad.body) << query;
  }
}

}  // namespace
}  // namespace mavrel::interfaces::api
