#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/import/bill_layouts.hpp"
#include "application/import/bill_summary.hpp"
#include "application/import/column_roles.hpp"
#include "application/import/csv_reader.hpp"
#include "application/import/neutral_moves.hpp"
#include "application/import/refund_links.hpp"
#include "application/import/wall_time.hpp"
#include "domain/entity/entry_type.hpp"

namespace mavrel::application::import {

// The name under which entries without a category are booked.
inline constexpr std::string_view kUncategorised = "未分类";
// The income category of a refund whose purchase is not in the file.
inline constexpr std::string_view kRefundCategory = "退款";

// The reason a row that is neither income nor expense is left out for.
inline constexpr std::string_view kNeutralRowLeftOut = "不是收入也不是支出（如转账、提现）";

// A row of the file read as an entry.
struct FileRow {
  int64_t line = 0;   // the line of the file on which the row begins
  size_t offset = 0;  // where its record begins in the text
  domain::entity::EntryType type = domain::entity::EntryType::kExpense;
  int64_t amount = 0;    // fen, > 0
  std::string category;  // as the file names it; kUncategorised when it names none
  // The category names the kind of payment (a transfer, a red packet), not
  // what the money was for: only a mapping books by it, else kUncategorised.
  bool category_names_kind = false;
  std::string note;
  WallTime happened_at;  // an offset only when the file wrote one
  // A bill's own columns, kept beside the entry so that rules can match
  // them later; empty where the file has none.
  std::string party;
  std::string item;
  std::string payment;
  std::string order;
  std::string bill_category;
};

// A row left out, or one that cannot be read, with the reason.
struct RowIssue {
  int64_t line = 0;
  std::string reason;
};

// Where the rows of a file go, one by one in file order.
struct RowSinks {
  std::function<void(FileRow&& row)> row;
  std::function<void(RowIssue&& issue)> skipped;  // rows the layout says are no entries
  std::function<void(RowIssue&& issue)> error;    // rows that cannot be read
  // A bill's spending line among its closing lines; may be empty.
  std::function<void(const BillSummary& summary)> summary = nullptr;
  // A neutral bill row that moves money between the person's own accounts;
  // when empty, such a row is left out like every other neutral row.
  std::function<void(NeutralRow&& row)> neutral = nullptr;
};

// Reads one record of the file as a row, by one layout's rules, and hands
// the row or the issue to the sinks. The record has the cells its layout
// needs.
class RowReader {
 public:
  explicit RowReader(const RowSinks& sinks) : sinks_(sinks) {}

  void Own(const CsvRecord& r);
  void Bill(const CsvRecord& r, const BillColumns& c, const RefundLinks& links);
  void Columns(const CsvRecord& r, const std::vector<ColumnRole>& roles);

 private:
  void Skip(int64_t line, std::string reason) { sinks_.skipped({line, std::move(reason)}); }
  void Fail(int64_t line, std::string reason) { sinks_.error({line, std::move(reason)}); }
  bool AmountAndTime(FileRow& row, std::string_view amount, std::string_view time,
                     bool sign_gives_type);
  bool Type(FileRow& row, std::string_view cell);
  // A linked refund row: left out when its purchase is in the file, else
  // income under 退款.
  void LinkedRefund(FileRow row, const CsvRecord& r, const BillColumns& c,
                    const RefundLinks& links);
  // Hands a neutral row that moves money between own accounts, and whose
  // money moved, to the neutral sink; false for any other row, which is
  // then read as today.
  bool Neutral(const FileRow& row, const CsvRecord& r, const BillColumns& c);
  // Takes what came back off a kept purchase; false when nothing is left.
  bool TakeRefund(FileRow& row, int64_t refunded, std::string_view bracket);
  void Keep(FileRow row);

  const RowSinks& sinks_;
};

}  // namespace mavrel::application::import
