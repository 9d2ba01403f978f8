#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/import/bill_layouts.hpp"
#include "application/import/bill_summary.hpp"
#include "application/import/column_roles.hpp"
#include "application/import/csv_reader.hpp"
#include "application/import/layout.hpp"
#include "application/import/refund_links.hpp"

namespace mavrel::application::import {

// What the first records of a file say about the rest.
struct FileLayout {
  Layout layout = Layout::kUnknown;
  std::vector<std::string> header;               // the header's cells as written
  std::vector<std::vector<std::string>> sample;  // kUnknown only: a few rows after the header
  bool header_too_wide = false;                  // the header has more than kMaxColumns cells
  std::optional<BillColumns> bill;               // kAlipay, kWeChat and kJd
  RefundLinks refunds;                           // a bill's refunds tied to its purchases
  std::optional<BillSummary> summary;            // a bill's own spending line before its header
  size_t needed = 0;                             // cells a row must have
  // A quoted field still open at the end of the text, before any record.
  std::optional<int64_t> open_quote_line;
};

// Finds the header: the first record for the export and unknown tables,
// somewhere among the first records for a bill. `columns` are the person's
// roles, used only when the header matches no known layout. Leaves `csv` at
// the first row after the header (at the first record when a table with
// roles turns out to have no header). Sample cells are cut to
// kShownCellCharacters.
FileLayout DetectLayout(CsvReader& csv, const std::vector<ColumnRole>* columns);

// The most characters of a header or sample cell that a preview shows.
inline constexpr size_t kShownCellCharacters = 200;

}  // namespace mavrel::application::import
