#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/import/layout.hpp"

namespace mavrel::application::import {

// How a bill writes money that came back.
enum class RefundStyle {
  kOwnRows,     // a refund is an income row of its own (WeChat)
  kLinkedRows,  // Alipay: a 不计收支 row "退款成功" whose order number is the
                // purchase's, then "_" and a suffix
  kInAmount,    // JD: the purchase's amount cell says "(已退款X)"; the
                // separate refund rows repeat it
};

// Where a bill keeps what an entry needs.
struct BillColumns {
  size_t time = 0;
  size_t category = 0;
  size_t party = 0;
  size_t goods = 0;
  size_t direction = 0;
  size_t amount = 0;
  std::optional<size_t> status;      // Alipay and JD: rows whose money never moved are no entries
  std::optional<size_t> payment;     // the way it was paid, when the bill has the column
  std::optional<size_t> order;       // the bill's own order number, when it has the column
  std::optional<size_t> remark;      // the bill's remark (a withdrawal's fee), when it has it
  size_t needed = 0;                 // cells a row must have
  bool category_names_kind = false;  // WeChat: the category column is the kind of payment
  RefundStyle refunds = RefundStyle::kOwnRows;
};

// The bill whose header `header` is, with its columns; nullopt when it is
// no bill's header. Each bill layout is one row of a table of column names.
std::optional<std::pair<Layout, BillColumns>> FindBillLayout(
    const std::vector<std::string>& header);

// Whether a bill row of status `status` moved money: true for 交易成功,
// 等待确认收货 (paid, held until the buyer confirms), 支付成功 and 已支付.
bool StatusMovedMoney(std::string_view status);

}  // namespace mavrel::application::import
