#include "application/import/import_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "application/import/csv_reader.hpp"
#include "application/import/yuan.hpp"

namespace mavrel::application::import {
namespace {

constexpr std::array<std::string_view, 7> kMavrelHeader = {"ID",   "类型",     "金额(元)", "分类",
                                                           "备注", "发生时间", "创建时间"};
// A bill's header is looked for among its first records only.
constexpr int kHeaderSearchRecords = 60;
constexpr size_t kSampleRows = 5;
// Cells quoted in reasons are cut to this many bytes.
constexpr size_t kShownCellBytes = 60;

// Bills pad their cells with spaces and tabs.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const size_t begin = s.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(kSpace) - begin + 1);
}

// A cell as quoted in a reason: cut at a character boundary when long.
std::string Shown(std::string_view cell) {
  if (cell.size() <= kShownCellBytes) return std::string(cell);
  size_t end = kShownCellBytes;
  while (end > 0 && (static_cast<unsigned char>(cell[end]) & 0xC0) == 0x80) --end;
  return std::string(cell.substr(0, end)) + "…";
}

// The export writes a text cell that a spreadsheet would take for a formula
// with one leading apostrophe; this takes it off again.
std::string_view Unneutralised(std::string_view cell) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r'";
  if (cell.size() >= 2 && cell[0] == '\'' && kFormulaStarts.find(cell[1]) != std::string_view::npos)
    cell.remove_prefix(1);
  return cell;
}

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

std::optional<size_t> FindColumn(const std::vector<std::string>& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (Trim(header[i]) == name) return i;
  }
  return std::nullopt;
}

// Where a bill keeps what an entry needs.
struct BillColumns {
  size_t time = 0;
  size_t category = 0;
  size_t party = 0;
  size_t goods = 0;
  size_t direction = 0;
  size_t amount = 0;
  std::optional<size_t> status;  // Alipay: only "交易成功" rows are entries
  size_t needed = 0;             // cells a row must have

  // The columns named by `names` in the order of the fields above, status
  // last and optional; nullopt when the header lacks one of the others.
  static std::optional<BillColumns> Find(const std::vector<std::string>& header,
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
};

constexpr std::array<std::string_view, 7> kAlipayNames = {
    "交易时间", "交易分类", "交易对方", "商品说明", "收/支", "金额", "交易状态"};
constexpr std::array<std::string_view, 7> kWeChatNames = {
    "交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", ""};

std::string WrongWidth(size_t want, size_t got) {
  return fmt::format("应有 {} 列，实际 {} 列", want, got);
}

// Reads the rows after a header into `out`, one layout's rules per call.
class RowReader {
 public:
  RowReader(ImportFile& out, const RowSink& sink) : out_(out), sink_(sink) {}

  void Skip(int64_t line, std::string reason) { out_.skipped.push_back({line, std::move(reason)}); }
  void Fail(int64_t line, std::string reason) { out_.errors.push_back({line, std::move(reason)}); }

  // Fills amount and time of `row` from the cells; false (with the error
  // noted) when one cannot be read. `sign_gives_type` lets a negative amount
  // make an expense and a positive one an income.
  bool AmountAndTime(FileRow& row, std::string_view amount, std::string_view time,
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
    if (*fen == 0) {
      Skip(row.line, "金额为 0，不记账");
      return false;
    }
    if (sign_gives_type) row.type = *fen < 0 ? "expense" : "income";
    row.amount = *fen < 0 ? -*fen : *fen;
    row.happened_at = *when;
    return true;
  }

  // Notes the type of `row` from a 收/支 cell; false when the row is no entry.
  bool Type(FileRow& row, std::string_view cell) {
    cell = Trim(cell);
    switch (ReadDirection(cell)) {
      case Direction::kIncome:
        row.type = "income";
        return true;
      case Direction::kExpense:
        row.type = "expense";
        return true;
      case Direction::kNeither:
        Skip(row.line, fmt::format("收/支为「{}」，不记账", Shown(cell)));
        return false;
      case Direction::kUnreadable:
        break;
    }
    Fail(row.line, "收/支无法识别: " + Shown(cell));
    return false;
  }

  void Keep(FileRow row) {
    if (row.category.empty()) row.category = kUncategorised;
    if (sink_) {
      sink_(std::move(row));
    } else {
      out_.rows.push_back(std::move(row));
    }
  }

  void Mavrel(const CsvRecord& r) {
    if (r.fields.size() != kMavrelHeader.size()) {
      Fail(r.line, WrongWidth(kMavrelHeader.size(), r.fields.size()));
      return;
    }
    FileRow row;
    row.line = r.line;
    const std::string_view type = Unneutralised(r.fields[1]);
    if (type == "收入") {
      row.type = "income";
    } else if (type == "支出") {
      row.type = "expense";
    } else {
      Fail(r.line, "类型无法识别: " + Shown(type));
      return;
    }
    if (!AmountAndTime(row, Unneutralised(r.fields[2]), Unneutralised(r.fields[5]), false)) return;
    row.category = Unneutralised(r.fields[3]);
    row.note = Unneutralised(r.fields[4]);
    Keep(std::move(row));
  }

  void Bill(const CsvRecord& r, const BillColumns& c) {
    FileRow row;
    row.line = r.line;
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
    row.note = JoinNote({r.fields[c.party], r.fields[c.goods]});
    Keep(std::move(row));
  }

  void Columns(const CsvRecord& r, const std::vector<ColumnRole>& roles) {
    FileRow row;
    row.line = r.line;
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

 private:
  ImportFile& out_;
  const RowSink& sink_;
};

size_t NeededCells(const std::vector<ColumnRole>& roles) {
  size_t n = roles.size();
  while (n > 0 && roles[n - 1] == ColumnRole::kIgnore) --n;
  return n;
}

// Reads the records after the header at `header_index` (counted among
// non-blank records) with `read`; a record of fewer than `needed` cells is
// an error, except trailing ones that do not begin with a time, which are a
// bill's closing lines.
template <class ReadRow>
void ReadTable(ImportFile& out, std::string_view text, int header_index, size_t needed,
               bool closing_lines, ReadRow read) {
  CsvReader csv(text);
  CsvRecord r;
  int index = -1;
  std::vector<RowIssue> short_tail;
  while (csv.Next(r)) {
    if (IsBlank(r)) continue;
    if (++index <= header_index) continue;
    if (r.fields.size() < needed) {
      RowIssue issue{r.line, WrongWidth(needed, r.fields.size())};
      if (closing_lines && !ParseWallTime(Trim(r.fields[0]))) {
        short_tail.push_back(std::move(issue));
      } else {
        out.errors.push_back(std::move(issue));
      }
      continue;
    }
    // Short records followed by a full one were rows after all.
    for (RowIssue& issue : short_tail) out.errors.push_back(std::move(issue));
    short_tail.clear();
    read(r);
  }
  if (csv.Failed()) out.errors.push_back({csv.FailedLine(), "引号未闭合"});
  std::stable_sort(out.errors.begin(), out.errors.end(),
                   [](const RowIssue& a, const RowIssue& b) { return a.line < b.line; });
}

}  // namespace

std::string_view LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kMavrel:
      return "mavrel";
    case Layout::kAlipay:
      return "alipay";
    case Layout::kWeChat:
      return "wechat";
    case Layout::kColumns:
      return "columns";
    case Layout::kUnknown:
      break;
  }
  return "unknown";
}

base::Result<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text) {
  std::vector<ColumnRole> roles;
  int times = 0, amounts = 0, types = 0, categories = 0;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view name = Trim(text.substr(0, comma));
    if (name == "time") {
      roles.push_back(ColumnRole::kTime);
      ++times;
    } else if (name == "amount") {
      roles.push_back(ColumnRole::kAmount);
      ++amounts;
    } else if (name == "type") {
      roles.push_back(ColumnRole::kType);
      ++types;
    } else if (name == "category") {
      roles.push_back(ColumnRole::kCategory);
      ++categories;
    } else if (name == "note") {
      roles.push_back(ColumnRole::kNote);
    } else if (name == "-" || name.empty()) {
      roles.push_back(ColumnRole::kIgnore);
    } else {
      return base::Fail(base::Error::New(fmt::format("未知的列含义: {}", Shown(name))));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (times != 1 || amounts != 1) {
    return base::Fail(base::Error::New("须指定一列时间和一列金额"));
  }
  if (types > 1 || categories > 1) {
    return base::Fail(base::Error::New("类型和分类各最多一列"));
  }
  return roles;
}

ImportFile ReadImportFile(std::string_view text, const std::vector<ColumnRole>* columns,
                          const RowSink& sink) {
  ImportFile out;
  // Find the header: the first record for the export and unknown tables,
  // somewhere among the first records for a bill.
  CsvReader csv(text);
  CsvRecord r;
  int index = -1;
  std::optional<BillColumns> bill;
  int header_index = 0;
  std::vector<std::string> first;
  while (index + 1 < kHeaderSearchRecords && csv.Next(r)) {
    if (IsBlank(r)) continue;
    ++index;
    if (index == 0) {
      first = r.fields;
      if (std::equal(r.fields.begin(), r.fields.end(), kMavrelHeader.begin(),
                     kMavrelHeader.end())) {
        out.layout = Layout::kMavrel;
        break;
      }
    }
    if ((bill = BillColumns::Find(r.fields, kAlipayNames))) {
      out.layout = Layout::kAlipay;
    } else if ((bill = BillColumns::Find(r.fields, kWeChatNames))) {
      out.layout = Layout::kWeChat;
    } else {
      continue;
    }
    header_index = index;
    break;
  }
  if (out.layout == Layout::kUnknown) {
    if (csv.Failed() && first.empty()) {
      out.errors.push_back({csv.FailedLine(), "引号未闭合"});
      return out;
    }
    out.header = first;
    if (columns) out.layout = Layout::kColumns;
  } else {
    out.header = r.fields;
  }

  RowReader rows(out, sink);
  switch (out.layout) {
    case Layout::kMavrel:
      ReadTable(out, text, 0, kMavrelHeader.size(), false,
                [&](const CsvRecord& rec) { rows.Mavrel(rec); });
      break;
    case Layout::kAlipay:
    case Layout::kWeChat:
      ReadTable(out, text, header_index, bill->needed, true,
                [&](const CsvRecord& rec) { rows.Bill(rec, *bill); });
      break;
    case Layout::kColumns: {
      // The first record is a header unless its amount cell reads as one.
      const size_t amount_at = static_cast<size_t>(
          std::find(columns->begin(), columns->end(), ColumnRole::kAmount) - columns->begin());
      const bool has_header = amount_at >= first.size() || !ParseYuan(Trim(first[amount_at]));
      if (!has_header) out.header.clear();
      ReadTable(out, text, has_header ? 0 : -1, NeededCells(*columns), false,
                [&](const CsvRecord& rec) { rows.Columns(rec, *columns); });
      break;
    }
    case Layout::kUnknown: {
      CsvReader again(text);
      int seen = -1;
      while (out.sample.size() < kSampleRows && again.Next(r)) {
        if (IsBlank(r) || ++seen == 0) continue;
        out.sample.push_back(r.fields);
      }
      break;
    }
  }
  return out;
}

}  // namespace mavrel::application::import
