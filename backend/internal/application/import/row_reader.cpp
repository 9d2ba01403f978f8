/*
 * Turns one CSV record at a time into an entry, a skipped row, an error or a neutral move, and
 * hands it to the matching sink. Own, Bill and Columns each fill a FileRow from their layout's
 * cells, share Type and AmountAndTime for the checks, and end in Keep. A helper that returns false
 * has already reported the row, so its caller just returns; Neutral is the exception, where false
 * means nothing was reported. Own and Bill index cells directly and so need records already
 * checked for width.
 */
#include "application/import/row_reader.hpp"

#include <fmt/format.h>

#include <optional>

#include "application/csv_formula.hpp"
#include "application/import/cells.hpp"
#include "application/import/yuan.hpp"
#include "application/own_csv.hpp"

namespace mavrel::application::import {
namespace {

using domain::entity::EntryType;

// The years an entry may fall in.
constexpr int kFirstYear = 1900;
// Both end years are themselves allowed.
constexpr int kLastYear = 2100;

// Joins the non-empty parts with one space; "/" is a bill's "nothing".
std::string JoinNote(std::initializer_list<std::string_view> parts) {
  std::string note;
  for (std::string_view part : parts) {
    part = Trim(part);
    if (part.empty() || part == "/") continue;
    if (!note.empty()) note.push_back(' ');
    note.append(part);
  }
  return note;
}

enum class Direction { kIncome, kExpense, kNeither, kUnreadable };

// An empty cell counts as neither, so the row is skipped; only an unknown word is unreadable and
// makes an error.
Direction ReadDirection(std::string_view cell) {
  if (cell == "收入" || cell == "收" || cell == "income") return Direction::kIncome;
  if (cell == "支出" || cell == "支" || cell == "expense") return Direction::kExpense;
  if (cell == "不计收支" || cell == "/" || cell.empty()) return Direction::kNeither;
  return Direction::kUnreadable;
}

// A JD amount such as "131.77(已退款89.84)" or "50.00(已全额退款)": what
// was paid, the bracket as written, and what came back (all of it for a
// full refund).
struct BracketAmount {
  std::string_view paid;
  std::string_view bracket;
  std::optional<int64_t> refunded;
  bool full = false;
};

// "50.00（已退款5.00）" gives paid "50.00" and refunded 500. A bracket with any other text, or an
// amount that cannot be parsed, leaves `refunded` empty and `full` false, which Bill reports as an
// error.
BracketAmount SplitBracket(std::string_view cell) {
  BracketAmount out{.paid = cell};
  size_t open = cell.find('(');
  size_t width = 1;
  // A missing bracket is npos, the largest value, so the comparison also holds when only the wide
  // one is there.
  if (const size_t wide = cell.find("（"); wide < open) {
    open = wide;
    // The wide bracket takes several bytes in UTF-8, and all of them must be cut off before the
    // text inside is compared.
    width = std::string_view("（").size();
  }
  if (open == std::string_view::npos) return out;
  out.paid = Trim(cell.substr(0, open));
  out.bracket = Trim(cell.substr(open));
  std::string_view inside = out.bracket.substr(width);
  if (inside.starts_with("已全额退款")) {
    out.full = true;
  } else if (inside.starts_with("已退款")) {
    inside.remove_prefix(std::string_view("已退款").size());
    size_t close = inside.find(')');
    if (close == std::string_view::npos) close = inside.find("）");
    // Without a closing bracket `close` is npos and the rest of the cell is taken.
    out.refunded = ParseYuan(Trim(inside.substr(0, close)));
  }
  return out;
}

// For amounts of zero or more: 1500 gives "15.00" and 5 gives "0.05".
std::string FormatFen(int64_t fen) { return fmt::format("{}.{:02d}", fen / 100, fen % 100); }

// A column the layout lacks and a record too short to reach it both read as empty.
std::string_view Cell(const CsvRecord& r, std::optional<size_t> at) {
  return at && *at < r.fields.size() ? Trim(r.fields[*at]) : std::string_view();
}

}  // namespace

// Changes `row` only when all checks pass. Otherwise it reports the first problem found, in the
// order amount, time, year, zero.
bool RowReader::AmountAndTime(FileRow& row, std::string_view amount, std::string_view time,
                              bool sign_gives_type) {
  amount = Trim(amount);
  time = Trim(time);
  const auto fen = ParseYuan(amount);
  if (!fen) {
    Fail(row.line, "金额无法识别: " + Shown(amount));
    return false;
  }
  const auto when = ParseWallTime(time);
  if (!when) {
    Fail(row.line, "时间无法识别: " + Shown(time));
    return false;
  }
  if (when->civil.year < kFirstYear || when->civil.year > kLastYear) {
    Fail(row.line, "日期超出范围");
    return false;
  }
  // Checked last, so a zero amount with an unreadable time is an error and not a skipped row.
  if (*fen == 0) {
    Skip(row.line, "金额为 0，不记账");
    return false;
  }
  // Without `sign_gives_type` the type set earlier stands and the sign is dropped.
  if (sign_gives_type) row.type = *fen < 0 ? EntryType::kExpense : EntryType::kIncome;
  row.amount = *fen < 0 ? -*fen : *fen;
  row.happened_at = *when;
  return true;
}

bool RowReader::Type(FileRow& row, std::string_view cell) {
  cell = Trim(cell);
  switch (ReadDirection(cell)) {
    case Direction::kIncome:
      row.type = EntryType::kIncome;
      return true;
    case Direction::kExpense:
      row.type = EntryType::kExpense;
      return true;
    case Direction::kNeither:
      Skip(row.line, std::string(kNeutralRowLeftOut));
      return false;
    case Direction::kUnreadable:
      break;
  }
  Fail(row.line, "收/支无法识别: " + Shown(cell));
  return false;
}

// The single way to the row sink, so each kept row has a category.
void RowReader::Keep(FileRow row) {
  if (row.category.empty()) row.category = kUncategorised;
  sinks_.row(std::move(row));
}

// The type is read first, so a row with several bad cells is reported for its type alone.
void RowReader::Own(const CsvRecord& r) {
  FileRow row{.line = r.line, .offset = r.offset};
  const std::string_view type_cell = UnescapeFormula(r.fields[kOwnCsvType]);
  const auto type = ReadOwnCsvTypeCell(type_cell);
  if (!type) {
    Fail(r.line, "类型无法识别: " + Shown(type_cell));
    return;
  }
  row.type = *type;
  if (!AmountAndTime(row, UnescapeFormula(r.fields[kOwnCsvAmount]),
                     UnescapeFormula(r.fields[kOwnCsvHappenedAt]), false)) {
    return;
  }
  row.category = UnescapeFormula(r.fields[kOwnCsvCategory]);
  row.note = UnescapeFormula(r.fields[kOwnCsvNote]);
  Keep(std::move(row));
}

// A refund is counted here only if its purchase is not in the file; otherwise the purchase's own
// row deals with the money.
void RowReader::LinkedRefund(FileRow row, const CsvRecord& r, const BillColumns& c,
                             const RefundLinks& links) {
  switch (links.PurchaseOf(row.order)) {
    case RefundLinks::Purchase::kKept:
      // Bill lowers the purchase by RefundedFor when it reaches that row, so counting this one too
      // would take the refund twice.
      return Skip(r.line, "退款已从原交易的金额中扣除");
    case RefundLinks::Purchase::kClosed:
      return Skip(r.line, "全额退款，原交易已关闭");
    case RefundLinks::Purchase::kAbsent:
      break;
  }
  row.type = EntryType::kIncome;
  if (!AmountAndTime(row, r.fields[c.amount], r.fields[c.time], false)) return;
  row.category = kRefundCategory;
  Keep(std::move(row));
}

// Runs after AmountAndTime, so `row.amount` is above zero. With 5000 paid and 1500 refunded the
// row keeps 3500 and its note gains the refund.
bool RowReader::TakeRefund(FileRow& row, int64_t refunded, std::string_view bracket) {
  // Tested first, so a refund of exactly the amount leaves no row of zero behind.
  if (refunded >= row.amount) {
    Skip(row.line, "已全额退款，不记账");
    return false;
  }
  if (refunded <= 0) return true;
  row.amount -= refunded;
  if (!bracket.empty()) {
    row.note = JoinNote({row.note, bracket});
  } else {
    row.note = JoinNote({row.note, fmt::format("(已退款 ¥{})", FormatFen(refunded))});
  }
  return true;
}

// False hands the row back to Bill, whose Type call then skips it as neither income nor expense.
bool RowReader::Neutral(const FileRow& row, const CsvRecord& r, const BillColumns& c) {
  // "/" is a bill's empty cell, so the item steps in for the party; if that is "/" too, the
  // counterpart is empty.
  const std::string_view counterpart = row.party.empty() || row.party == "/" ? row.item : row.party;
  auto sides = FindMoveSides(row.bill_category, row.item, row.payment,
                             counterpart == "/" ? std::string_view() : counterpart);
  if (!sides || (c.status && !StatusMovedMoney(Cell(r, c.status)))) return false;
  // An amount or time that cannot be read leaves the row out as before.
  const std::string_view time = Trim(r.fields[c.time]);
  const auto fen = ParseYuan(Trim(r.fields[c.amount]));
  const auto when = ParseWallTime(time);
  // The same limits as AmountAndTime, repeated here because that method would report the row.
  if (!fen || *fen <= 0 || !when || when->civil.year < kFirstYear || when->civil.year > kLastYear) {
    return false;
  }
  NeutralRow move{.line = row.line,
                  .amount = *fen,
                  .fee = ReadServiceFee(Cell(r, c.remark)),
                  .happened_at = *when,
                  .payment = row.payment,
                  .sides = std::move(*sides),
                  .note = JoinNote({row.bill_category, row.party, row.item}),
                  .key = row.order};
  // Without an order number, the row's own cells tell it apart.
  if (move.key.empty()) {
    // Uses the time cell as written and the amount in fen, so reading the same row again gives the
    // same key.
    move.key = fmt::format("{}|{}|{}|{}", time, *fen, move.sides.from, move.sides.to);
  }
  sinks_.neutral(std::move(move));
  return true;
}

// The order of the steps decides which reason a row gets. Refund rows and neutral moves have a
// direction of neither, so they must be taken out before Type, which would skip them with its
// general reason.
void RowReader::Bill(const CsvRecord& r, const BillColumns& c, const RefundLinks& links) {
  FileRow row{.line = r.line, .offset = r.offset};
  row.party = Cell(r, c.party);
  row.item = Cell(r, c.goods);
  row.payment = Cell(r, c.payment);
  row.order = Cell(r, c.order);
  row.bill_category = Cell(r, c.category);
  row.note = JoinNote({row.party, row.item});
  const std::string_view status = Cell(r, c.status);
  const std::string_view direction = Cell(r, c.direction);
  const BracketAmount amount = c.refunds == RefundStyle::kInAmount
                                   ? SplitBracket(Trim(r.fields[c.amount]))
                                   : BracketAmount{.paid = r.fields[c.amount]};
  if (c.refunds == RefundStyle::kLinkedRows && RefundLinks::IsRefund(status, direction)) {
    return LinkedRefund(std::move(row), r, c, links);
  }
  // Left to Type, these refund rows would be skipped as mere transfers.
  if (c.refunds == RefundStyle::kInAmount && ReadDirection(direction) == Direction::kNeither) {
    if (amount.full) return Skip(r.line, "已全额退款，不记账");
    if (status.find("退款") != std::string_view::npos) {
      return Skip(r.line, "退款已计入原交易的金额");
    }
  }
  // Without a neutral sink these rows go on to Type and are skipped there.
  if (sinks_.neutral && c.refunds != RefundStyle::kInAmount &&
      ReadDirection(direction) == Direction::kNeither && Neutral(row, r, c)) {
    return;
  }
  if (!Type(row, direction)) return;
  if (c.status && !StatusMovedMoney(status)) {
    return Skip(r.line, fmt::format("交易状态为「{}」，不记账", Shown(status)));
  }
  // Comes after the direction and status checks, so a row left out anyway is not also called
  // unreadable.
  if (!amount.bracket.empty() && !amount.full && !amount.refunded) {
    return Fail(r.line, "金额无法识别: " + Shown(Trim(r.fields[c.amount])));
  }
  if (!AmountAndTime(row, amount.paid, r.fields[c.time], false)) return;
  // The bracket wins over linked refunds. `links` is empty for bills that do not link their
  // refunds, so the last case then gives 0.
  const int64_t refunded = amount.full       ? row.amount
                           : amount.refunded ? *amount.refunded
                                             : links.RefundedFor(row.order);
  if (!TakeRefund(row, refunded, amount.bracket)) return;
  row.category = row.bill_category;
  row.category_names_kind = c.category_names_kind;
  Keep(std::move(row));
}

void RowReader::Columns(const CsvRecord& r, const std::vector<ColumnRole>& roles) {
  FileRow row{.line = r.line, .offset = r.offset};
  std::string_view amount, time;
  // Tells a missing type column, where the sign decides, from an empty type cell, which skips the
  // row.
  std::optional<std::string_view> type;
  std::vector<std::string_view> notes;
  // Stops at the shorter of the two, so cells beyond the roles are ignored.
  for (size_t i = 0; i < roles.size() && i < r.fields.size(); ++i) {
    const std::string_view cell = Trim(r.fields[i]);
    switch (roles[i]) {
      case ColumnRole::kTime:
        time = cell;
        break;
      case ColumnRole::kAmount:
        amount = cell;
        break;
      case ColumnRole::kType:
        type = cell;
        break;
      case ColumnRole::kCategory:
        row.category = cell;
        break;
      case ColumnRole::kNote:
        notes.push_back(cell);
        break;
      case ColumnRole::kAccount:
        row.payment = cell;
        break;
      case ColumnRole::kIgnore:
        break;
    }
  }
  if (type && !Type(row, *type)) return;
  if (!AmountAndTime(row, amount, time, !type)) return;
  // Joined only after the checks, in column order. Unlike in JoinNote, a "/" is kept, as it has no
  // special meaning in a table of unknown origin.
  for (std::string_view note : notes) {
    if (note.empty()) continue;
    if (!row.note.empty()) row.note.push_back(' ');
    row.note.append(note);
  }
  Keep(std::move(row));
}

}  // namespace mavrel::application::import
