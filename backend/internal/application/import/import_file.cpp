/*
 * Runs an import: detects the layout, then passes each record to the RowReader method for that
 * layout, with results and problems going out through the sinks. ReadImportFile makes the full
 * pass, and ReadRowsAt reads chosen records again by their offsets. Both rely on a layout detected
 * from the same text with the same columns.
 */
#include "application/import/import_file.hpp"

#include <fmt/format.h>

#include "application/import/cells.hpp"

namespace mavrel::application::import {
namespace {

std::string WrongWidth(size_t want, size_t got) {
  return fmt::format("应有 {} 列，实际 {} 列", want, got);
}

// Reads one record that has the cells its layout needs.
void ReadRecord(RowReader& rows, const FileLayout& layout, const std::vector<ColumnRole>* columns,
                const CsvRecord& r) {
  // The dereferences hold because DetectLayout sets `bill` along with the bill layouts, and picks
  // kColumns only when it was given roles.
  switch (layout.layout) {
    case Layout::kMavrel:
      return rows.Own(r);
    case Layout::kAlipay:
    case Layout::kWeChat:
    case Layout::kJd:
      return rows.Bill(r, *layout.bill, layout.refunds);
    case Layout::kColumns:
      return rows.Columns(r, *columns);
    case Layout::kUnknown:
      return;
  }
}

}  // namespace

// A record of fewer than the needed
// cells is an error, except, in a bill, trailing ones that do not begin with
// a time: those are the bill's closing lines.
void ReadRows(CsvReader& csv, const FileLayout& layout, const std::vector<ColumnRole>* columns,
              const RowSinks& sinks) {
  const bool closing_lines = layout.bill.has_value();
  RowReader rows(sinks);
  CsvRecord r;
  std::vector<RowIssue> short_tail;
  while (csv.Next(r)) {
    if (IsBlank(r)) continue;
    if (r.too_wide) {
      sinks.error({r.line, std::string(kTooManyColumns)});
      continue;
    }
    if (r.fields.size() < layout.needed) {
      RowIssue issue{r.line, WrongWidth(layout.needed, r.fields.size())};
      // Even an empty line gives a record one field, so fields[0] exists.
      if (closing_lines && !ParseWallTime(Trim(r.fields[0]))) {
        if (auto summary = ReadSpendingSummary(r); summary && sinks.summary) {
          sinks.summary(*summary);
        }
        short_tail.push_back(std::move(issue));
      } else {
        sinks.error(std::move(issue));
      }
      continue;
    }
    // Short records followed by a full one were rows after all.
    for (RowIssue& issue : short_tail) sinks.error(std::move(issue));
    short_tail.clear();
    ReadRecord(rows, layout, columns, r);
  }
  // The rows before the open quote have already gone to the sinks by now.
  if (csv.Failed()) sinks.error({csv.FailedLine(), "引号未闭合"});
}

FileLayout ReadImportFile(std::string_view text, const std::vector<ColumnRole>* columns,
                          const RowSinks& sinks) {
  CsvReader csv(text, kMaxColumns);
  FileLayout layout = DetectLayout(csv, columns);
  // This is set only when no record could be read. The layout is then kUnknown, ReadRows does not
  // run, and the open quote is reported once.
  if (layout.open_quote_line) sinks.error({*layout.open_quote_line, "引号未闭合"});
  if (layout.layout != Layout::kUnknown && !layout.header_too_wide) {
    ReadRows(csv, layout, columns, sinks);
  }
  return layout;
}

// Width is not checked again, so each offset must be the beginning of a record that ReadRows
// passed on to ReadRecord. A shorter record could lack cells its layout reads.
void ReadRowsAt(std::string_view text, const FileLayout& layout,
                const std::vector<ColumnRole>* columns, std::span<const size_t> offsets,
                const std::function<void(FileRow&& row)>& row) {
  // Issues are dropped in this pass; only rows are handed out.
  const auto ignore = [](RowIssue&&) {};
  const RowSinks sinks{row, ignore, ignore};
  RowReader rows(sinks);
  CsvReader csv(text, kMaxColumns);
  CsvRecord r;
  for (const size_t offset : offsets) {
    csv.Seek(offset, 0);
    if (csv.Next(r)) ReadRecord(rows, layout, columns, r);
  }
}

}  // namespace mavrel::application::import
