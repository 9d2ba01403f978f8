/*
 * Recognises a bill's spending line by consuming a string_view from the left: prefix, separators,
 * count, then amount. The helpers advance the caller's view as they match, so the order of calls
 * is the grammar. A mismatch gives nullopt rather than an error.
 */
#include "application/import/bill_summary.hpp"

#include <string>
#include <string_view>

#include "application/import/cells.hpp"
#include "application/import/yuan.hpp"

namespace mavrel::application::import {
namespace {

bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Leading spaces, commas and colons, plain or full-width.
void SkipSeparators(std::string_view& text) {
  while (true) {
    text = Trim(text);
    if (!Consume(text, ",") && !Consume(text, "，") && !Consume(text, ":") &&
        !Consume(text, "：")) {
      return;
    }
  }
}

// Returns -1 when no digit is there, which keeps a stated count of 0 distinct. The 12-digit limit
// keeps n far from overflow; a 13th digit stays in the text and fails the caller's check for 笔.
int64_t ReadCount(std::string_view& text) {
  int64_t n = 0;
  size_t digits = 0;
  while (digits < text.size() && digits < 12 && text[digits] >= '0' && text[digits] <= '9') {
    n = n * 10 + (text[digits++] - '0');
  }
  text.remove_prefix(digits);
  return digits == 0 ? -1 : n;
}

}  // namespace

std::optional<BillSummary> ReadSpendingSummary(const CsvRecord& record) {
  // The CSV reader splits "已支出:3笔,12.50元" at its comma, so the non-empty cells are joined again
  // before matching.
  std::string line;
  for (const std::string& cell : record.fields) {
    if (Trim(cell).empty()) continue;
    if (!line.empty()) line.push_back(',');
    line.append(Trim(cell));
  }
  std::string_view text = line;
  Consume(text, "已");
  if (!Consume(text, "支出")) return std::nullopt;
  SkipSeparators(text);
  BillSummary summary;
  if ((summary.count = ReadCount(text)) < 0 || !Consume(text, "笔")) return std::nullopt;
  // What stands between the count and the amount ("，共", a comma) is not read.
  const size_t yuan = text.find("元");
  if (yuan == std::string_view::npos) return std::nullopt;
  std::string_view amount = text.substr(0, yuan);
  // For "，共12.50" the amount begins at the 1, past the separator and the word.
  const size_t digit = amount.find_first_of("0123456789");
  if (digit == std::string_view::npos) return std::nullopt;
  const auto fen = ParseYuan(Trim(amount.substr(digit)));
  if (!fen || *fen < 0) return std::nullopt;
  summary.amount = *fen;
  return summary;
}

}  // namespace mavrel::application::import
