#include "application/import/row_reader.hpp"

#include <fmt/format.h>

#include "application/csv_formula.hpp"
#include "application/import/cells.hpp"
#include "application/import/yuan.hpp"
#include "application/own_csv.hpp"

namespace mavrel::application::import {
namespace {

using domain::entity::EntryType;

// The years an entry may fall in.
constexpr int kFirstYear = 1900;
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

Direction ReadDirection(std::string_view cell) {
  if (cell == "收入" || cell == "收" || cell == "income") return Direction::kIncome;
  if (cell == "支出" || cell == "支" || cell == "expense") return Direction::kExpense;
  if (cell == "不计收支" || cell == "/" || cell.empty()) return Direction::kNeither;
  return Direction::kUnreadable;
}

}  // namespace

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
  if (*fen == 0) {
    Skip(row.line, "金额为 0，不记账");
    return false;
  }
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
      Skip(row.line, "不是收入也不是支出（如转账、提现）");
      return false;
    case Direction::kUnreadable:
      break;
  }
  Fail(row.line, "收/支无法识别: " + Shown(cell));
  return false;
}

void RowReader::Keep(FileRow row) {
  if (row.category.empty()) row.category = kUncategorised;
  sinks_.row(std::move(row));
}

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

void RowReader::Bill(const CsvRecord& r, const BillColumns& c) {
  FileRow row{.line = r.line, .offset = r.offset};
  if (!Type(row, r.fields[c.direction])) return;
  if (c.status) {
    const std::string_view status = Trim(r.fields[*c.status]);
    if (status != "交易成功") {
      Skip(r.line, fmt::format("交易状态为「{}」，不记账", Shown(status)));
      return;
    }
  }
  if (!AmountAndTime(row, r.fields[c.amount], r.fields[c.time], false)) return;
  row.category = Trim(r.fields[c.category]);
  row.category_names_kind = c.category_names_kind;
  row.note = JoinNote({r.fields[c.party], r.fields[c.goods]});
  Keep(std::move(row));
}

void RowReader::Columns(const CsvRecord& r, const std::vector<ColumnRole>& roles) {
  FileRow row{.line = r.line, .offset = r.offset};
  std::string_view amount, time;
  std::optional<std::string_view> type;
  std::vector<std::string_view> notes;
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
      case ColumnRole::kIgnore:
        break;
    }
  }
  if (type && !Type(row, *type)) return;
  if (!AmountAndTime(row, amount, time, !type)) return;
  for (std::string_view note : notes) {
    if (note.empty()) continue;
    if (!row.note.empty()) row.note.push_back(' ');
    row.note.append(note);
  }
  Keep(std::move(row));
}

}  // namespace mavrel::application::import
