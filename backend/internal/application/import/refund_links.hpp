#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "application/import/bill_layouts.hpp"
#include "application/import/csv_reader.hpp"

namespace mavrel::application::import {

// What a bill's linked refund rows (RefundStyle::kLinkedRows) say about the
// purchases of the same file, found by reading its rows before any is
// planned: bills list the newest first, so a refund comes before its
// purchase. Only refunded orders are remembered.
class RefundLinks {
 public:
  // Where a refund's purchase is.
  enum class Purchase { kAbsent, kKept, kClosed };

  // Reads the rows from where `csv` stands to the end, then puts `csv` back.
  // Empty unless the bill links its refunds and has an order column.
  static RefundLinks Find(CsvReader& csv, const BillColumns& c);

  // Whether the row of `status` and direction cell `direction` is a linked
  // refund: "退款成功" that is neither income nor expense.
  static bool IsRefund(std::string_view status, std::string_view direction);

  // The fen refunded for the purchase of order number `order`; 0 for none.
  int64_t RefundedFor(std::string_view order) const;
  // The purchase of the refund of order number `refund_order`.
  Purchase PurchaseOf(std::string_view refund_order) const;

 private:
  struct Link {
    int64_t refunded = 0;
    Purchase purchase = Purchase::kAbsent;
  };
  std::map<std::string, Link, std::less<>> by_order_;
};

}  // namespace mavrel::application::import
