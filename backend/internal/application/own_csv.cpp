/*
 * Writes the type, amount and time cells of the program's own CSV and reads the type cell back;
 * the two type functions must keep the same words.
 */
#include "application/own_csv.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace mavrel::application {

using domain::entity::EntryType;

std::string_view OwnCsvTypeCell(EntryType type) {
  return type == EntryType::kIncome ? "收入" : "支出";
}

std::optional<EntryType> ReadOwnCsvTypeCell(std::string_view cell) {
  if (cell == "收入") return EntryType::kIncome;
  if (cell == "支出") return EntryType::kExpense;
  return std::nullopt;
}

std::string OwnCsvYuanCell(int64_t fen) {
  char buf[64];
  // An int64_t of fen has at most 17 digits of yuan, so the text fits the buffer and n is its full
  // length.
  const int n = std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(fen) / 100.0);
  return std::string(buf, static_cast<size_t>(n));
}

std::string OwnCsvWallClockCell(const domain::entity::Time& t) {
  const domain::entity::CivilTime c = domain::entity::ToCivil(t);
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second);
}

}  // namespace mavrel::application
