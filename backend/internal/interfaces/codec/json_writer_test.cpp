/*
 * Compares the writer's output with exact JSON text, so member order, commas and null handling are
 * all fixed here. Encode runs a value through the AppendJson overload for its type and
 * EncodeString calls the writer directly; both return what landed in a fresh string. The cases go
 * from escaping single texts to whole records, lists and statistics, with a few substring checks
 * where just one member matters.
 */
#include "interfaces/codec/json_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain/entity/time.hpp"
#include "interfaces/codec/json_answers.hpp"
#include "interfaces/codec/recurring_answers.hpp"

namespace mavrel::interfaces::codec {
namespace {

using domain::entity::ParseRfc3339;

// The string is declared first because the writer keeps a reference to it. The type of `value`
// picks the AppendJson overload at compile time.
template <class T>
std::string Encode(const T& value) {
  std::string out;
  JsonWriter json(out);
  AppendJson(json, value);
  return out;
}

std::string EncodeString(std::string_view s) {
  std::string out;
  JsonWriter json(out);
  json.String(s);
  return out;
}

TEST(JsonWriter, Escaping) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"餐饮 🍜", "\"餐饮 🍜\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f\x0b", 4), R"("\u0000\u0001\u001f\u000b")"},
      {"\x7f", "\"\x7f\""},
      {"<script>&</script>", R"("\u003cscript\u003e\u0026\u003c/script\u003e")"},
      {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"\u2027\u202a", "\"\u2027\u202a\""},
      {"bad\xff", R"("bad\ufffd")"},
      {"\xe4\xb8", R"("\ufffd\ufffd")"},            // a cut-off character
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // an encoded surrogate
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // an overlong form
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},         // U+FFFD itself stays raw
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, EncodeString(c.in)) << c.in;
}

// The dates to come repeat their rule's fields, written once per rule.
TEST(JsonWriter, UpcomingDates) {
  using domain::entity::CalendarDate;
  // Rule 0 sets neither type nor account, and the expected text has `expense` and null for them.
  application::UpcomingDates upcoming;
  upcoming.rules.resize(2);
  upcoming.rules[0].id = 4;
  upcoming.rules[0].amount = 1500;
  upcoming.rules[0].category_id = 2;
  upcoming.rules[0].note = "房租 <月>";
  upcoming.rules[1].id = 9;
  upcoming.rules[1].type = domain::entity::EntryType::kIncome;
  upcoming.rules[1].amount = 800000;
  upcoming.rules[1].category_id = 5;
  upcoming.rules[1].account_id = 3;
  const CalendarDate first = domain::entity::ParseCalendarDate("2024-03-31").value();
  // Each entry pairs an index into `rules` with a date. The output follows this order, so rule 9
  // at index 1 comes first; 30 days after 31 March is 30 April.
  upcoming.dates = {{1, first}, {0, first}, {0, CalendarDate{first.days + 30}}};
  EXPECT_EQ(R"([{"rule_id":9,"date":"2024-03-31","type":"income","amount":800000,"category_id":5,)"
            R"("account_id":3,"note":""},)"
            R"({"rule_id":4,"date":"2024-03-31","type":"expense","amount":1500,"category_id":2,)"
            R"("account_id":null,"note":"房租 \u003c月\u003e"},)"
            R"({"rule_id":4,"date":"2024-04-30","type":"expense","amount":1500,"category_id":2,)"
            R"("account_id":null,"note":"房租 \u003c月\u003e"}])",
            Encode(upcoming));
  EXPECT_EQ("[]", Encode(application::UpcomingDates{}));
}

TEST(JsonWriter, Category) {
  domain::entity::Category c;
  c.id = 3;
  c.name = "工资 & 奖金";
  c.type = "income";
  c.sort_order = -2;
  c.icon = "";
  c.created_at = ParseRfc3339("2024-05-01T08:00:00+08:00").value();
  // The fraction must keep its four digits, and the offset must stay +08:00 rather than turn into
  // UTC.
  c.updated_at = ParseRfc3339("2024-05-01T08:00:00.1234+08:00").value();
  EXPECT_EQ(
      R"({"id":3,"name":"工资 \u0026 奖金","type":"income","parent_id":null,"sort_order":-2,"icon":"",)"
      R"("created_at":"2024-05-01T08:00:00+08:00","updated_at":"2024-05-01T08:00:00.1234+08:00"})",
      Encode(c));
  c.parent_id = 9;
  EXPECT_NE(std::string::npos, Encode(c).find(R"("parent_id":9,)"));
}

TEST(JsonWriter, ListingPageAndLists) {
  // An empty page still has an `items` array, not null.
  domain::repository::TransactionPage page;
  EXPECT_EQ(R"({"items":[],"total":0})", Encode(page));
  domain::entity::Transaction t;
  t.id = 1;
  t.type = "expense";
  t.amount = 1250;
  t.category_id = 2;
  t.happened_at = ParseRfc3339("2024-01-02T03:04:05Z").value();
  page.items = {t, t};
  // Seven with two items listed: the total is written as given, not counted from the page.
  page.total = 7;
  const std::string one =
      R"({"id":1,"type":"expense","amount":1250,"category_id":2,"note":"",)"
      R"("happened_at":"2024-01-02T03:04:05Z","created_at":"0001-01-01T00:00:00Z",)"
      R"("updated_at":"0001-01-01T00:00:00Z"})";
  EXPECT_EQ(R"({"items":[)" + one + "," + one + R"(],"total":7})", Encode(page));
  EXPECT_EQ("[]", Encode(std::vector<application::CategoryStat>{}));
}

TEST(JsonWriter, StatisticsAndErrorBody) {
  EXPECT_EQ(R"({"income":100,"expense":250,"net":-150,"count":3})",
            Encode(application::Summary{100, 250, -150, 3}));
  EXPECT_EQ(R"([{"category_id":4,"category_name":"未分类","type":"","total_amount":9,"count":1}])",
            Encode(std::vector<application::CategoryStat>{{4, "未分类", "", 9, 1}}));
  EXPECT_EQ(R"({"error":"json: unknown field \"colour\""})",
            Encode(ErrorBody{R"(json: unknown field "colour")"}));
}

TEST(JsonWriter, BudgetSettingAndLine) {
  // The fields are filled by position, so their order in BudgetSetting matters. The absent
  // category must come out as null and the rollover as its name.
  domain::entity::BudgetSetting setting{3,
                                        std::nullopt,
                                        500000,
                                        domain::entity::Month::Parse("2024-06").value(),
                                        domain::entity::Rollover::kSurplus,
                                        ParseRfc3339("2024-06-01T08:00:00+08:00").value(),
                                        ParseRfc3339("2024-06-02T08:00:00+08:00").value()};
  EXPECT_EQ(R"({"id":3,"category_id":null,"amount":500000,"from_month":"2024-06",)"
            R"("rollover":"surplus","created_at":"2024-06-01T08:00:00+08:00",)"
            R"("updated_at":"2024-06-02T08:00:00+08:00"})",
            Encode(setting));
  // The nested groups come out flat, as members of one object. The figures hang together: 1000 -
  // 200 = 800 available, and 200 spent leaves 600.
  application::BudgetLine line{7, "餐饮", {1000, -200, 800, 200, 600}, {0.25, 310, 28}};
  EXPECT_EQ(R"({"category_id":7,"name":"餐饮","budget":1000,"carried":-200,"available":800,)"
            R"("spent":200,"remaining":600,"share":0.25,"forecast":310,"per_day_left":28})",
            Encode(line));
  // Absent share and forecast become null, while a `per_day_left` of 0 stays a number.
  line.pace = {std::nullopt, std::nullopt, 0};
  line.category_id = std::nullopt;
  EXPECT_NE(std::string::npos, Encode(line).find(R"("category_id":null,)"));
  EXPECT_NE(std::string::npos,
            Encode(line).find(R"("share":null,"forecast":null,"per_day_left":0})"));
  for (const auto& [value, text] : {std::pair{1.0, "1"}, std::pair{0.3333, "0.3333"},
                                    std::pair{1e-05, "1e-05"}, std::pair{1.0 / 0.0, "null"}}) {
    // A fresh string and writer each time, since a second value on the same writer would get a
    // comma. 1.0 / 0.0 is infinity, which is written as null.
    std::string out;
    JsonWriter(out).Number(value);
    EXPECT_EQ(text, out);
  }
}

}  // namespace
}  // namespace mavrel::interfaces::codec
