#include "application/transactions_csv.hpp"

#include <fmt/format.h>

#include <optional>

#include "application/csv_formula.hpp"
#include "application/csv_writer.hpp"
#include "application/own_csv.hpp"
#include "domain/entity/time.hpp"

namespace mavrel::application {
namespace {

using domain::entity::EntryType;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

base::Error WriteTransactionsCsv(const ByteSink& sink, const TransactionSource& entries,
                                 const CategoryNames& names) {
  std::optional<Writer> out;
  // Opens the file on the first entry, or at the end when there is none.
  auto start = [&]() -> base::Error {
    if (out) return {};
    if (auto err = sink(kByteOrderMark)) return err;
    out.emplace(sink);
    static_assert(kOwnCsvHeader.size() == 7);
    return out->WriteRecord({kOwnCsvHeader[0], kOwnCsvHeader[1], kOwnCsvHeader[2], kOwnCsvHeader[3],
                             kOwnCsvHeader[4], kOwnCsvHeader[5], kOwnCsvHeader[6]});
  };

  base::Error err = entries([&](const domain::entity::Transaction& txn) -> base::Error {
    if (auto err = start()) return err;
    const auto name = names.find(txn.category_id);
    return out->WriteRecord({
        fmt::format_int(txn.id).c_str(),
        OwnCsvTypeCell(txn.type == "income" ? EntryType::kIncome : EntryType::kExpense),
        OwnCsvYuanCell(txn.amount),
        EscapeFormula(name == names.end() ? std::string_view() : std::string_view(name->second)),
        EscapeFormula(txn.note),
        OwnCsvWallClockCell(txn.happened_at),
        OwnCsvWallClockCell(txn.created_at),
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
