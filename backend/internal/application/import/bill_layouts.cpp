#include "application/import/bill_layouts.hpp"

#include <algorithm>
#include <array>

#include "application/import/cells.hpp"

namespace mavrel::application::import {
namespace {

// A bill's column names in the order of BillColumns' fields: the six every
// bill has, then status, payment, order number and remark, each empty when
// the bill has none (a named status is required, the others are read when
// present).
struct BillNames {
  Layout layout;
  std::array<std::string_view, 10> names;
  bool category_names_kind;
  RefundStyle refunds;
};

constexpr BillNames kBills[] = {
    {Layout::kAlipay,
     {"交易时间", "交易分类", "交易对方", "商品说明", "收/支", "金额", "交易状态", "收/付款方式",
      "交易订单号", "备注"},
     false,
     RefundStyle::kLinkedRows},
    {Layout::kWeChat,
     {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "", "支付方式", "交易单号",
      "备注"},
     true,
     RefundStyle::kOwnRows},
    {Layout::kJd,
     {"交易时间", "交易分类", "商户名称", "交易说明", "收/支", "金额", "交易状态", "收/付款方式",
      "交易订单号", "备注"},
     false,
     RefundStyle::kInAmount},
};

std::optional<size_t> FindColumn(const std::vector<std::string>& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (Trim(header[i]) == name) return i;
  }
  return std::nullopt;
}

// The columns named by `names`; nullopt when the header lacks a needed one.
std::optional<BillColumns> Find(const std::vector<std::string>& header,
                                const std::array<std::string_view, 10>& names) {
  if (header.empty() || Trim(header[0]) != names[0]) return std::nullopt;
  BillColumns c;
  size_t* slots[] = {&c.time, &c.category, &c.party, &c.goods, &c.direction, &c.amount};
  for (size_t i = 0; i < 6; ++i) {
    const auto at = FindColumn(header, names[i]);
    if (!at) return std::nullopt;
    *slots[i] = *at;
    c.needed = std::max(c.needed, *at + 1);
  }
  if (!names[6].empty()) {
    c.status = FindColumn(header, names[6]);
    if (!c.status) return std::nullopt;
    c.needed = std::max(c.needed, *c.status + 1);
  }
  // Optional columns are read only from rows long enough to hold them.
  c.payment = FindColumn(header, names[7]);
  c.order = FindColumn(header, names[8]);
  c.remark = FindColumn(header, names[9]);
  return c;
}

}  // namespace

std::optional<std::pair<Layout, BillColumns>> FindBillLayout(
    const std::vector<std::string>& header) {
  for (const BillNames& bill : kBills) {
    if (auto columns = Find(header, bill.names)) {
      columns->category_names_kind = bill.category_names_kind;
      columns->refunds = bill.refunds;
      return std::pair(bill.layout, *columns);
    }
  }
  return std::nullopt;
}

bool StatusMovedMoney(std::string_view status) {
  constexpr std::string_view kMoved[] = {"交易成功", "等待确认收货", "支付成功", "已支付"};
  return std::find(std::begin(kMoved), std::end(kMoved), status) != std::end(kMoved);
}

}  // namespace mavrel::application::import
