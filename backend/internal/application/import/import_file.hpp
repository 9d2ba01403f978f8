#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "application/import/column_roles.hpp"
#include "application/import/file_layout.hpp"
#include "application/import/row_reader.hpp"

namespace mavrel::application::import {

// The reason given for a header or a row of more than kMaxColumns cells.
inline constexpr std::string_view kTooManyColumns = "列数过多（最多 200 列）";

// Reads a whole file's text (UTF-8, with or without byte-order mark) once,
// handing its rows and issues to `sinks` in file order. `columns` are the
// person's roles, used only when the header matches no known layout. Lines
// before a bill's header and closing lines after its rows are neither rows
// nor issues. No rows are read when the header has more than kMaxColumns
// cells.
FileLayout ReadImportFile(std::string_view text, const std::vector<ColumnRole>* columns,
                          const RowSinks& sinks);

// The rows after the header, for a layout DetectLayout found with `csv`.
void ReadRows(CsvReader& csv, const FileLayout& layout, const std::vector<ColumnRole>* columns,
              const RowSinks& sinks);

// Reads again the rows whose records begin at `offsets` (FileRow::offset of
// an earlier read with the same layout), in the order given, and hands them
// to `row`. Issues are not reported again.
void ReadRowsAt(std::string_view text, const FileLayout& layout,
                const std::vector<ColumnRole>* columns, std::span<const size_t> offsets,
                const std::function<void(FileRow&& row)>& row);

}  // namespace mavrel::application::import
