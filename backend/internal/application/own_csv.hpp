#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/entity/entry_type.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::application {

// This program's own CSV file, as the export writes it and the import reads
// it back: one header line, then one record per entry with these columns.
// Text cells go through EscapeFormula on the way out and UnescapeFormula on
// the way in (csv_formula.hpp); numbers and times are written plainly.
inline constexpr std::array<std::string_view, 7> kOwnCsvHeader = {
    "ID", "类型", "金额(元)", "分类", "备注", "发生时间", "创建时间"};
// The heading of the column a file gains once the person keeps accounts:
// each entry's account by name, empty for none.
inline constexpr std::string_view kOwnCsvAccountHeader = "账户";
enum OwnCsvColumn : size_t {
  kOwnCsvId,
  kOwnCsvType,
  kOwnCsvAmount,
  kOwnCsvCategory,
  kOwnCsvNote,
  kOwnCsvHappenedAt,
  kOwnCsvCreatedAt,
};

// "收入" or "支出".
std::string_view OwnCsvTypeCell(domain::entity::EntryType type);
// The type a "收入" or "支出" cell names; nullopt for any other text.
std::optional<domain::entity::EntryType> ReadOwnCsvTypeCell(std::string_view cell);
// Fen as yuan with two decimals: 12345 gives "123.45".
std::string OwnCsvYuanCell(int64_t fen);
// The wall clock in the time's own offset, "YYYY-MM-DD HH:MM:SS": the
// offset itself is not written, so a spreadsheet reads the cell as a time.
std::string OwnCsvWallClockCell(const domain::entity::Time& t);

}  // namespace mavrel::application
