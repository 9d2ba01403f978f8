#pragma once

#include <cstdint>
#include <optional>

#include "application/import/csv_reader.hpp"

namespace mavrel::application::import {

// A bill's own line of its spending: "支出：N笔 X元", "已支出:N笔,X元" and
// the like, among the lines before its header or after its rows.
struct BillSummary {
  int64_t count = 0;
  int64_t amount = 0;  // fen
};

// The spending the record states, when it is such a line.
std::optional<BillSummary> ReadSpendingSummary(const CsvRecord& record);

}  // namespace mavrel::application::import
