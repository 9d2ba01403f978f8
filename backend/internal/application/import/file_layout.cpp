/*
 * Decides what kind of table a CSV file holds by reading ahead through its first records. An own
 * header counts only as the first non-blank record, while a bill's may follow introductory lines.
 * If neither turns up, the reader is rewound and the person's column roles, if given, apply. The
 * reader's position on return matters as much as the result, since the rows are read from there.
 */
#include "application/import/file_layout.hpp"

#include <algorithm>

#include "application/import/cells.hpp"
#include "application/import/yuan.hpp"
#include "application/own_csv.hpp"

namespace mavrel::application::import {
namespace {

// A bill's header is looked for among its first records only.
constexpr int kHeaderSearchRecords = 60;
constexpr size_t kSampleRows = 5;

// This program's own header, with or without the accounts' column (which
// the import reads past).
bool IsOwnHeader(const CsvRecord& r) {
  // Clipping the end keeps the iterator within a short record; the comparison then fails on the
  // differing lengths.
  const auto own_end = r.fields.begin() +
                       static_cast<std::ptrdiff_t>(std::min(r.fields.size(), kOwnCsvHeader.size()));
  if (!std::equal(r.fields.begin(), own_end, kOwnCsvHeader.begin(), kOwnCsvHeader.end())) {
    return false;
  }
  return r.fields.size() == kOwnCsvHeader.size() ||
         (r.fields.size() == kOwnCsvHeader.size() + 1 && r.fields.back() == kOwnCsvAccountHeader);
}

std::vector<std::string> SampleRow(const CsvRecord& r) {
  std::vector<std::string> row;
  row.reserve(r.fields.size());
  for (const std::string& cell : r.fields)
    row.emplace_back(FirstCharacters(cell, kShownCellCharacters));
  return row;
}

// A table with roles has a header unless its amount cell reads as one.
bool HasHeader(const std::vector<std::string>& first, const std::vector<ColumnRole>& roles) {
  // With roles "time,amount", a first row "日期,金额" is a header, while one whose second cell is
  // 12.50 is data. A first row too short to reach the amount column counts as a header.
  const size_t amount_at = static_cast<size_t>(
      std::find(roles.begin(), roles.end(), ColumnRole::kAmount) - roles.begin());
  return amount_at >= first.size() || !ParseYuan(Trim(first[amount_at]));
}

}  // namespace

FileLayout DetectLayout(CsvReader& csv, const std::vector<ColumnRole>* columns) {
  FileLayout out;
  CsvRecord first, r;
  int index = -1;
  size_t after_first = 0;
  int64_t after_first_line = 1;
  // Blank records do not raise index, so they do not use up the limit, and `first` is overwritten
  // until it holds a non-blank record.
  while (index + 1 < kHeaderSearchRecords && csv.Next(index < 0 ? first : r)) {
    const CsvRecord& rec = index < 0 ? first : r;
    if (IsBlank(rec)) continue;
    ++index;
    if (index == 0) {
      after_first = csv.Position();
      after_first_line = csv.Line();
      if (IsOwnHeader(rec)) {
        out.layout = Layout::kMavrel;
        out.header = std::move(first.fields);
        out.needed = kOwnCsvHeader.size();
        return out;
      }
    } else if (out.sample.size() < kSampleRows) {
      out.sample.push_back(SampleRow(rec));
    }
    if (rec.too_wide) continue;
    if (auto bill = FindBillLayout(rec.fields)) {
      out.layout = bill->first;
      out.bill = bill->second;
      out.needed = bill->second.needed;
      out.header = rec.fields;
      // The sample gathered so far is the bill's introductory lines, not rows of its table.
      out.sample.clear();
      out.refunds = RefundLinks::Find(csv, *out.bill);
      return out;
    }
    if (auto summary = ReadSpendingSummary(rec)) out.summary = summary;
  }
  if (index < 0) {
    if (csv.Failed()) out.open_quote_line = csv.FailedLine();
    return out;
  }
  // Without a bill header, a line that looked like a spending summary belongs to no bill.
  out.summary.reset();
  out.header = std::move(first.fields);
  out.header_too_wide = first.too_wide;
  // Seek also clears a failure met while looking ahead, so an open quote further down is met again
  // when the rows are read.
  csv.Seek(after_first, after_first_line);
  if (columns) {
    out.layout = Layout::kColumns;
    out.sample.clear();
    out.needed = NeededCells(*columns);
    if (!HasHeader(out.header, *columns)) {
      // The first record is data here, so go back to its beginning and let it be read as a row.
      csv.Seek(first.offset, first.line);
      out.header.clear();
    }
  }
  return out;
}

}  // namespace mavrel::application::import
