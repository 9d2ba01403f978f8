#include "application/import/neutral_moves.hpp"

#include <gtest/gtest.h>

namespace mavrel::application::import {
namespace {

// Each kind of neutral row a wallet's bill writes, and the two sides its
// money moves between, as "from → to", with "P" the row's payment column
// and "C" the counterpart it names.
TEST(FindMoveSides, KindsOfNeutralRows) {
  struct Case {
    std::string_view kind;
    std::string_view item;
    std::string_view sides;  // empty: no move between own accounts
  } cases[] = {
      // WeChat, by 交易类型.
      {"零钱提现", "/", "零钱 → C"},  // to the card in 交易对方
      {"零钱充值", "/", "P → 零钱"},  // from the card paid with
      {"转入零钱通-来自零钱", "/", "P → 零钱通"},
      {"零钱通转出-到工商银行(1234)", "/", "零钱通 → C"},
      {"信用卡还款", "/", "P → C"},  // from 零钱 or a card to the card in 交易对方
      // Alipay, by 交易分类 or else 商品说明.
      {"投资理财", "余额宝-单次转入", "P → 余额宝"},
      {"投资理财", "余额宝-自动转入", "P → 余额宝"},
      {"投资理财", "余额宝-转出到余额", "余额宝 → P"},
      {"转账红包", "提现-实时提现", "P → C"},
      {"充值缴费", "充值-普通充值", "P → 余额"},
      {"信用借还", "信用卡还款", "P → C"},
      {"信用借还", "花呗主动还款-2024年05月账单", "P → C"},
      // Neutral rows that are no moves between own accounts.
      {"投资理财", "余额宝-2024.05.31-收益发放", ""},
      {"退款", "商品退款", ""},
      {"转账", "/", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const auto sides = FindMoveSides(c.kind, c.item, "P", "C");
    EXPECT_EQ(c.sides, sides ? sides->from + " → " + sides->to : "") << c.kind << " / " << c.item;
  }
}

TEST(ReadServiceFee, Remarks) {
  struct Case {
    std::string_view remark;
    int64_t fen;
  } cases[] = {
      {"服务费¥0.10", 10},
      {"服务费￥1.50", 150},
      {"服务费¥0.10 已到账", 10},
      {"服务费¥0.00", 0},
      {"服务费¥abc", 0},
      {"/", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fen, ReadServiceFee(c.remark)) << c.remark;
}

}  // namespace
}  // namespace mavrel::application::import
