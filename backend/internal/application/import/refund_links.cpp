/*
 * Links refund rows to their purchases by order number in two passes over the same rows. The first
 * adds up the refunds per purchase, the second finds how each of those purchases ended, and the
 * reader is then put back so that the rows can be read as usual. Lookups for orders without
 * refunds give 0 or kAbsent.
 */
#include "application/import/refund_links.hpp"

#include "application/import/cells.hpp"
#include "application/import/yuan.hpp"

namespace mavrel::application::import {
namespace {

// A refund's order number is its purchase's, then "_" and a suffix.
std::string_view PurchaseOrder(std::string_view refund_order) {
  // "A1_R2" gives "A1"; a number without an underscore gives an empty text, which Find passes
  // over.
  const size_t underscore = refund_order.find('_');
  if (underscore == std::string_view::npos) return {};
  return refund_order.substr(0, underscore);
}

bool Readable(const CsvRecord& r, const BillColumns& c) {
  // `needed` need not cover the order column, so its index is checked as well.
  return !r.too_wide && r.fields.size() >= c.needed && *c.order < r.fields.size();
}

}  // namespace

bool RefundLinks::IsRefund(std::string_view status, std::string_view direction) {
  return status == "退款成功" && (direction == "不计收支" || direction.empty() || direction == "/");
}

RefundLinks RefundLinks::Find(CsvReader& csv, const BillColumns& c) {
  RefundLinks links;
  if (c.refunds != RefundStyle::kLinkedRows || !c.order || !c.status) return links;
  const size_t start = csv.Position();
  const int64_t line = csv.Line();
  const auto cell = [&](const CsvRecord& r, size_t at) { return Trim(r.fields[at]); };
  CsvRecord r;
  while (csv.Next(r)) {
    if (!Readable(r, c) || !IsRefund(cell(r, *c.status), cell(r, c.direction))) continue;
    const std::string_view purchase = PurchaseOrder(cell(r, *c.order));
    const auto fen = ParseYuan(cell(r, c.amount));
    if (purchase.empty() || !fen) continue;
    auto [at, added] = links.by_order_.try_emplace(std::string(purchase));
    // Several refunds of one purchase add up, whichever sign the bill writes them with.
    at->second.refunded += *fen < 0 ? -*fen : *fen;
  }
  if (!links.by_order_.empty()) {
    // A second pass is needed because a purchase may stand on either side of its refund.
    csv.Seek(start, line);
    while (csv.Next(r)) {
      if (!Readable(r, c) || IsRefund(cell(r, *c.status), cell(r, c.direction))) continue;
      const auto found = links.by_order_.find(cell(r, *c.order));
      if (found == links.by_order_.end()) continue;
      found->second.purchase =
          StatusMovedMoney(cell(r, *c.status)) ? Purchase::kKept : Purchase::kClosed;
    }
  }
  // The caller reads the same rows next, with the same line numbers.
  csv.Seek(start, line);
  return links;
}

int64_t RefundLinks::RefundedFor(std::string_view order) const {
  const auto found = by_order_.find(order);
  return found == by_order_.end() ? 0 : found->second.refunded;
}

RefundLinks::Purchase RefundLinks::PurchaseOf(std::string_view refund_order) const {
  const auto found = by_order_.find(PurchaseOrder(refund_order));
  return found == by_order_.end() ? Purchase::kAbsent : found->second.purchase;
}

}  // namespace mavrel::application::import
