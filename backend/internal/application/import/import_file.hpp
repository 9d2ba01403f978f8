#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/import/wall_time.hpp"
#include "base/error.hpp"

namespace mavrel::application::import {

// The layouts an import recognises by their header line.
enum class Layout {
  kMavrel,   // this program's own CSV export
  kAlipay,   // Alipay transaction details
  kWeChat,   // WeChat Pay bill
  kColumns,  // any other table, read by the roles the person gave its columns
  kUnknown,  // any other table without roles: nothing can be read yet
};

// "mavrel", "alipay", "wechat", "columns", "unknown".
std::string_view LayoutName(Layout layout);

// What a column of an unknown layout holds.
enum class ColumnRole { kIgnore, kTime, kAmount, kType, kCategory, kNote };

// Reads roles written as "time,amount,type,category,note" with "-" for a
// column to ignore. Time and amount must occur once each, type and category
// at most once; note may occur several times (joined by spaces). The error
// text says what is wrong.
base::Result<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text);

// The name under which entries without a category are booked.
inline constexpr std::string_view kUncategorised = "未分类";

// A row of the file read as an entry.
struct FileRow {
  int64_t line = 0;      // the line of the file on which the row begins
  std::string type;      // "income" or "expense"
  int64_t amount = 0;    // fen, > 0
  std::string category;  // as the file names it; kUncategorised when it names none
  std::string note;
  WallTime happened_at;  // an offset only when the file wrote one
};

// A row left out, or one that cannot be read, with the reason.
struct RowIssue {
  int64_t line = 0;
  std::string reason;
};

struct ImportFile {
  Layout layout = Layout::kUnknown;
  std::vector<std::string> header;               // the header's cells as written
  std::vector<std::vector<std::string>> sample;  // kUnknown only: a few rows after the header
  std::vector<FileRow> rows;
  std::vector<RowIssue> skipped;  // rows the layout says are no entries
  std::vector<RowIssue> errors;   // rows that cannot be read, in file order
};

// Receives the rows of a file one by one, in file order.
using RowSink = std::function<void(FileRow&& row)>;

// Reads a whole file's text (UTF-8, with or without byte-order mark).
// `columns` are the person's roles, used only when the header matches no
// known layout. Lines before a bill's header and closing lines after its
// rows are neither rows nor issues. The rows go to `sink` when one is given
// (ImportFile::rows stays empty then), so that a caller that turns them into
// something else need not hold them all twice.
ImportFile ReadImportFile(std::string_view text, const std::vector<ColumnRole>* columns,
                          const RowSink& sink = nullptr);

}  // namespace mavrel::application::import
