/*
 * Runs whole files, from fixtures or inline text, through the import reader and compares the
 * outcome as plain strings. A local overload of ReadImportFile gathers what the sinks receive into
 * one struct, which Rows and Issues flatten into text, so that a Case can list each row, skipped
 * row and error it expects. Check runs a Case and compares these lists along with the layout. The
 * other tests look at bill summaries, an unknown layout's sample and the parsing of column roles.
 */
#include "application/import/import_file.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mavrel::application::import {
namespace {

using V = std::vector<std::string>;

// A fixture that cannot be opened gives an empty string and no failure here, so it only shows up
// in the caller's comparison.
std::string Fixture(std::string_view name) {
  // Binary mode keeps the stored bytes, line ends included, as the reader is to see them.
  std::ifstream in(fmt::format("{}/{}", IMPORT_TESTDATA_DIR, name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A whole file read, as a caller that keeps everything would hold it.
struct ImportFile : FileLayout {
  std::vector<FileRow> rows;
  std::vector<RowIssue> skipped, errors;
  // Set through the summary sink by a line after the rows; a summary found before the header is in
  // FileLayout::summary instead.
  std::optional<BillSummary> closing_summary;
};

// Taking no sinks tells this overload from the reader under test. It sets no neutral sink, so a
// neutral row such as a withdrawal ends up in `skipped`.
ImportFile ReadImportFile(std::string_view text, const std::vector<ColumnRole>* columns) {
  ImportFile f;
  // The lambdas fill the sinks by position. The two issue sinks have the same signature, so
  // swapping them would still compile but mix up skipped rows and errors.
  const RowSinks sinks{[&](FileRow&& r) { f.rows.push_back(std::move(r)); },
                       [&](RowIssue&& i) { f.skipped.push_back(std::move(i)); },
                       [&](RowIssue&& i) { f.errors.push_back(std::move(i)); },
                       [&](const BillSummary& s) { f.closing_summary = s; }};
  // Assigns the FileLayout base alone, so the rows and issues the sinks stored during the call are
  // kept.
  static_cast<FileLayout&>(f) = import::ReadImportFile(text, columns, sinks);
  return f;
}

// "line type fen category[~ when it only names the kind of payment]|note|wall clock[ offset]"
V Rows(const ImportFile& f) {
  V out;
  for (const FileRow& r : f.rows) {
    const auto& c = r.happened_at.civil;
    // The amount is in fen and has no sign, as the type carries the direction: 18.00 spent reads
    // "expense 1800".
    std::string s = fmt::format("{} {} {} {}|{}|{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", r.line,
                                domain::entity::EntryTypeName(r.type), r.amount,
                                r.category + (r.category_names_kind ? "~" : ""), r.note, c.year,
                                c.month, c.day, c.hour, c.minute, c.second);
    // A time cell without a zone adds nothing; one ending in +08:00 adds its 28800 seconds.
    if (r.happened_at.offset_seconds) s += fmt::format(" {}", *r.happened_at.offset_seconds);
    out.push_back(s);
  }
  return out;
}

V Issues(const std::vector<RowIssue>& issues) {
  V out;
  for (const RowIssue& i : issues) out.push_back(fmt::format("{}: {}", i.line, i.reason));
  return out;
}

// One file's text and everything that reading it must give; an empty list means that no such row
// may appear.
struct Case {
  std::string_view name;
  std::string text;
  // Written as ParseColumnRoles takes it; nullopt reads the file without roles.
  std::optional<std::string_view> columns;
  Layout layout;
  V rows, skipped, errors;
};

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  // Declared outside the condition because the read below takes a pointer to it.
  std::vector<ColumnRole> roles;
  if (c.columns) roles = ParseColumnRoles(*c.columns).value();
  // Null, not an empty vector, says that no roles were given.
  const ImportFile f = ReadImportFile(c.text, c.columns ? &roles : nullptr);
  // Names are compared so that a failure prints words and not enum numbers.
  EXPECT_EQ(LayoutName(c.layout), LayoutName(f.layout));
  EXPECT_EQ(c.rows, Rows(f));
  EXPECT_EQ(c.skipped, Issues(f.skipped));
  EXPECT_EQ(c.errors, Issues(f.errors));
}

TEST(ReadImportFile, Fixtures) {
  const Case cases[] = {
      {"own export, apostrophes taken off, quoted note over two lines",
       Fixture("mavrel_export.csv"),
       std::nullopt,
       Layout::kMavrel,
       {"2 expense 1800 餐饮|牛肉面, 加蛋|2024-05-03 12:30:15",
        "3 income 1200000 工资|五月工资|2024-05-01 09:00:00",
        "4 expense 29 餐饮|=1+1|2024-05-01 09:00:00",
        "5 expense 350 交通|说 \"你好\"\n第二行|2024-04-30 23:59:59",
        "7 expense 123456 住房|-房租|2024-04-30 08:00:00"},
       {},
       {}},
      {"own export of a ledger with accounts: the accounts' column read past",
       "ID,类型,金额(元),分类,备注,发生时间,创建时间,账户\n"
       "9,支出,12.00,餐饮,午饭,2024-05-03 12:30:15,2024-05-03 12:31:00,现金\n"
       "8,收入,1.00,工资,,2024-05-01 09:00:00,2024-05-01 09:05:00,\n",
       std::nullopt,
       Layout::kMavrel,
       {"2 expense 1200 餐饮|午饭|2024-05-03 12:30:15", "3 income 100 工资||2024-05-01 09:00:00"},
       {},
       {}},
      {"Alipay: information and closing lines, padded cells",
       Fixture("alipay.csv"),
       std::nullopt,
       Layout::kAlipay,
       {"6 expense 1800 餐饮美食|兰州拉面馆 牛肉面|2024-05-03 12:30:15",
        "7 income 20000 转账红包|张三 转账|2024-05-02 18:00:00",
        "10 expense 400 交通出行|地铁 单程票|2024-05-01 08:15:00"},
       {"8: 不是收入也不是支出（如转账、提现）", "9: 交易状态为「交易关闭」，不记账"},
       {}},
      {"WeChat: sixteen information lines, yen amounts, / for nothing",
       Fixture("wechat.csv"),
       std::nullopt,
       Layout::kWeChat,
       {"18 expense 2600 商户消费~|咖啡店 拿铁|2024-05-04 19:20:00",
        "19 income 5000 微信红包~|李四|2024-05-04 12:00:00",
        "21 expense 1250 商户消费~|早餐铺 包子,豆浆|2024-05-02 08:30:00"},
       {"20: 不是收入也不是支出（如转账、提现）"},
       {}},
      {"other table with roles: sign gives the type, header row recognised",
       Fixture("columns.csv"),
       "time,note,amount,-",
       Layout::kColumns,
       {"2 expense 5680 未分类|超市购物|2024-05-05 00:00:00",
        "3 income 1200 未分类|退款|2024-05-06 09:30:00",
        "4 expense 2500 未分类|午饭|2024-05-07 00:00:00"},
       {},
       {}},
  };
  for (const Case& c : cases) Check(c);
}

// Covers the three ways a bill shows refunds. JD writes them inside the amount, so 131.77 with
// 89.84 refunded counts as 4193. Alipay's linked refund rows lower their purchase and are then
// skipped, or become income when the purchase is not in the file. WeChat's purchase stays at 2600
// while its refund is a separate income of 500.
TEST(ReadImportFile, BillsCountEachYuanOnce) {
  const Case cases[] = {
      {"Alipay: statuses that moved money count; refunds lower their purchase or are income",
       Fixture("alipay_refunds.csv"),
       std::nullopt,
       Layout::kAlipay,
       {"7 income 8800 退款|电器城 退款-耳机|2024-06-03 08:00:00",
        "10 expense 3500 日用百货|杂货铺 毛巾 (已退款 ¥15.00)|2024-06-01 20:00:00",
        "11 expense 2000 餐饮美食|面馆 拉面|2024-06-01 19:00:00",
        "14 expense 1500 餐饮美食|面馆 炒饭|2024-06-01 16:00:00"},
       {"5: 退款已从原交易的金额中扣除", "6: 全额退款，原交易已关闭",
        "8: 退款已从原交易的金额中扣除", "9: 交易状态为「交易关闭」，不记账",
        "12: 交易状态为「等待付款」，不记账", "13: 交易状态为「失败」，不记账",
        "15: 交易状态为「已关闭」，不记账"},
       {}},
      {"JD: refunds inside the amount, its refund rows and zero rows left out",
       Fixture("jd.csv"),
       std::nullopt,
       Layout::kJd,
       {"8 expense 4193 日用百货|京东商城 洗衣液等 (已退款89.84)|2024-07-03 09:00:00",
        "10 expense 2500 食品饮料|京东到家 水果|2024-07-01 12:00:00"},
       {"7: 退款已计入原交易的金额", "9: 已全额退款，不记账", "11: 金额为 0，不记账",
        "12: 不是收入也不是支出（如转账、提现）"},
       {}},
      {"WeChat: a refunded purchase keeps its amount, its refund is income of its own",
       "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号\n"
       "2024-05-05 10:00:00,商户消费-退款,咖啡店,拿铁,收入,¥5.00,零钱,已全额退款,W1_R\n"
       "2024-05-04 19:20:00,商户消费,咖啡店,拿铁,支出,¥26.00,零钱,已退款(¥5.00),W1\n",
       std::nullopt,
       Layout::kWeChat,
       {"2 income 500 商户消费-退款~|咖啡店 拿铁|2024-05-05 10:00:00",
        "3 expense 2600 商户消费~|咖啡店 拿铁|2024-05-04 19:20:00"},
       {},
       {}},
      {"a refund of the whole amount inside a paid row leaves nothing to count",
       "交易时间,商户名称,交易说明,金额,收/付款方式,交易状态,收/支,交易分类\n"
       "2024-07-02 08:00:00,店,鼠标,59.00(已退款59.00),白条,交易成功,支出,数码\n"
       "2024-07-02 09:00:00,店,键盘,59.00(已退款abc),白条,交易成功,支出,数码\n",
       std::nullopt,
       Layout::kJd,
       {},
       {"2: 已全额退款，不记账"},
       {"3: 金额无法识别: 59.00(已退款abc)"}},
  };
  for (const Case& c : cases) Check(c);
}

// The expected totals are the sums of the expense rows that the tests above read from the same
// fixtures: 2600 + 1250 = 3850 for wechat.csv, and 3500 + 2000 + 1500 = 7000 for
// alipay_refunds.csv after refunds.
TEST(ReadImportFile, BillSummaryBeforeHeaderOrAfterRows) {
  const struct {
    std::string_view fixture;
    bool before_header;
    int64_t count, fen;
  } cases[] = {
      {"wechat.csv", true, 2, 3850},
      {"jd.csv", true, 2, 6693},
      {"alipay_refunds.csv", false, 3, 7000},
      {"alipay.csv", false, 2, 2200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const ImportFile f = ReadImportFile(Fixture(c.fixture), nullptr);
    // Looks only at the place where this bill writes its summary.
    const auto& summary = c.before_header ? f.summary : f.closing_summary;
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(c.count, summary->count);
    EXPECT_EQ(c.fen, summary->amount);
  }
  // None of these is a spending summary: no figures at all, no count, no amount, income instead of
  // spending, and an amount that is not a number.
  const std::string lines[] = {"支出", "支出：笔 1元", "支出：2笔", "收入：1笔 50.00元",
                               "支出：2笔 abc元"};
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ReadSpendingSummary(CsvRecord{.fields = {line}}).has_value());
  }
  // A well-formed summary line is still not reported when the header after it matches no known
  // layout.
  EXPECT_FALSE(ReadImportFile("支出：1笔 1.00元\n日期,金额\n", nullptr).summary.has_value());
}

// A bad row must cost only itself: the rows around it are still read, and its issue names the line
// where its record begins.
TEST(ReadImportFile, UnreadableRowsNameTheirLine) {
  constexpr std::string_view kHeader = "ID,类型,金额(元),分类,备注,发生时间,创建时间\n";
  // The cases also fix some borders: 1900-01-01 and 2100-12-31 are both accepted, a zero amount is
  // skipped and not an error, and with a type column the sign of -3.00 is dropped, giving an
  // expense of 300.
  const Case cases[] = {
      {"own export",
       std::string(kHeader) + "1,支出,abc,餐饮,,2024-05-01 12:00:00,\n"
                              "2,转账,1.00,餐饮,,2024-05-01 12:00:00,\n"
                              "\"3\n\",支出,1.00,餐饮,,2024-13-01 12:00:00,\n"
                              "4,支出,1.00,餐饮\n"
                              "5,支出,0.00,餐饮,,2024-05-01 12:00:00,\n"
                              "6,支出,1.00,,,2024-05-01 12:00:00,\n",
       std::nullopt,
       Layout::kMavrel,
       {"8 expense 100 未分类||2024-05-01 12:00:00"},
       {"7: 金额为 0，不记账"},
       {"2: 金额无法识别: abc", "3: 类型无法识别: 转账", "4: 时间无法识别: 2024-13-01 12:00:00",
        "6: 应有 7 列，实际 4 列"}},
      {"open quote",
       std::string(kHeader) + "1,支出,1.00,餐饮,\"open,2024-05-01 12:00:00,\n",
       std::nullopt,
       Layout::kMavrel,
       {},
       {},
       {"2: 引号未闭合"}},
      {"a short bill row followed by rows is an error, closing lines are not",
       "交易时间,交易类型,交易对方,商品,收/支,金额(元)\n"
       "2024-05-01 12:00:00,商户消费,店\n"
       "2024-05-01 11:00:00,商户消费,店,面,支出,¥1.00\n"
       "共2笔\n"
       "2024-05-01 10:00:00,商户消费\n",
       std::nullopt,
       Layout::kWeChat,
       {"3 expense 100 商户消费~|店 面|2024-05-01 11:00:00"},
       {},
       {"2: 应有 6 列，实际 3 列", "5: 应有 6 列，实际 2 列"}},
      {"dates before 1900 or after 2100",
       "1899-12-31 23:59:59,1\n1900-01-01,2\n2100-12-31 23:59:59,3\n2101-01-01,4\n",
       "time,amount",
       Layout::kColumns,
       {"2 income 200 未分类||1900-01-01 00:00:00", "3 income 300 未分类||2100-12-31 23:59:59"},
       {},
       {"1: 日期超出范围", "4: 日期超出范围"}},
      {"roles without a header row; type column with a signed amount",
       "2024-05-01 12:00:00+08:00,支出,-3.00,餐饮,x\n"
       "2024-05-02,收入,5,工资,\n"
       "2024-05-03,转账,5,工资,\n"
       "2024-05-04,不计收支,5,工资,\n"
       "2024-05-05,支出,5\n",
       "time,type,amount,category,note",
       Layout::kColumns,
       {"1 expense 300 餐饮|x|2024-05-01 12:00:00 28800", "2 income 500 工资||2024-05-02 00:00:00"},
       {"4: 不是收入也不是支出（如转账、提现）"},
       {"3: 收/支无法识别: 转账", "5: 应有 5 列，实际 3 列"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ReadImportFile, UnknownLayoutShowsHeaderAndSample) {
  // The empty lines before the header and between the rows must not count as header or sample.
  const ImportFile f = ReadImportFile("\n日期,金额\n2024-05-01,1\n\n2024-05-02,2\n", nullptr);
  EXPECT_EQ(Layout::kUnknown, f.layout);
  EXPECT_EQ((V{"日期", "金额"}), f.header);
  // Stops the test here if the sample is short, since the next check indexes its second row.
  ASSERT_EQ(2u, f.sample.size());
  EXPECT_EQ((V{"2024-05-02", "2"}), f.sample[1]);
  EXPECT_TRUE(f.rows.empty());
}

// Time and amount are needed exactly once, type and category may appear once, and notes may
// repeat.
TEST(ParseColumnRoles, Errors) {
  EXPECT_TRUE(ParseColumnRoles("time,amount").has_value());
  EXPECT_TRUE(ParseColumnRoles("-,note,time,note,amount,type,category").has_value());
  EXPECT_EQ("须指定一列时间和一列金额", ParseColumnRoles("time,note").error().Text());
  // A second amount column gives the same message as a missing one.
  EXPECT_EQ("须指定一列时间和一列金额", ParseColumnRoles("time,amount,amount").error().Text());
  EXPECT_EQ("类型和分类各最多一列", ParseColumnRoles("time,amount,type,type").error().Text());
  // The unknown word is reported ahead of the missing time column, which this text lacks too.
  EXPECT_EQ("未知的列含义: date", ParseColumnRoles("date,amount").error().Text());
}

}  // namespace
}  // namespace mavrel::application::import
