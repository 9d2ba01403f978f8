#include "application/transactions_csv.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <optional>

#include "application/csv_formula.hpp"
#include "application/csv_writer.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::application {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Fen as yuan with two decimals: 12345 gives "123.45".
std::string Yuan(int64_t fen) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(fen) / 100.0);
  return std::string(buf, static_cast<size_t>(n));
}

// The wall clock in the value's own offset, "YYYY-MM-DD HH:MM:SS".
std::string WallClock(const domain::entity::Time& t) {
  const domain::entity::CivilTime c = domain::entity::ToCivil(t);
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", c.year, c.month, c.day, c.hour,
                     c.minute, c.second);
}

}  // namespace

base::Error WriteTransactionsCsv(const ByteSink& sink, const TransactionSource& entries,
                                 const CategoryNames& names) {
  std::optional<Writer> out;
  // Opens the file on the first entry, or at the end when there is none.
  auto start = [&]() -> base::Error {
    if (out) return {};
    if (auto err = sink(kByteOrderMark)) return err;
    out.emplace(sink);
    return out->WriteRecord({"ID", "类型", "金额(元)", "分类", "备注", "发生时间", "创建时间"});
  };

  base::Error err = entries([&](const domain::entity::Transaction& txn) -> base::Error {
    if (auto err = start()) return err;
    const auto name = names.find(txn.category_id);
    return out->WriteRecord({
        fmt::format_int(txn.id).c_str(),
        txn.type == "income" ? "收入" : "支出",
        Yuan(txn.amount),
        EscapeFormula(name == names.end() ? std::string_view() : std::string_view(name->second)),
        EscapeFormula(txn.note),
        WallClock(txn.happened_at),
        WallClock(txn.created_at),
    });
  });
  if (!err) err = start();
  if (out) {
    base::Error flushed = out->Flush();
    if (!err) err = flushed;
  }
  return err;
}

}  // namespace mavrel::application
