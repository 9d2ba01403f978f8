#include "application/import/bill_layouts.hpp"

#include <algorithm>

#include "application/import/cells.hpp"

namespace mavrel::application::import {
namespace {

// A bill's column names in the order of BillColumns' fields, status last
// and empty when the bill has none, and whether its category column only
// tells the kind of payment.
struct BillNames {
  Layout layout;
  std::array<std::string_view, 7> names;
  bool category_names_kind;
};

constexpr BillNames kBills[] = {
    {Layout::kAlipay,
     {"交易时间", "交易分类", "交易对方", "商品说明", "收/支", "金额", "交易状态"},
     false},
    {Layout::kWeChat, {"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", ""}, true},
};

std::optional<size_t> FindColumn(const std::vector<std::string>& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (Trim(header[i]) == name) return i;
  }
  return std::nullopt;
}

// The columns named by `names`; nullopt when the header lacks one.
std::optional<BillColumns> Find(const std::vector<std::string>& header,
                                const std::array<std::string_view, 7>& names) {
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
  return c;
}

}  // namespace

std::optional<std::pair<Layout, BillColumns>> FindBillLayout(
    const std::vector<std::string>& header) {
  for (const BillNames& bill : kBills) {
    if (auto columns = Find(header, bill.names)) {
      columns->category_names_kind = bill.category_names_kind;
      return std::pair(bill.layout, *columns);
    }
  }
  return std::nullopt;
}

}  // namespace mavrel::application::import
