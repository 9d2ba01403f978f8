/*
 * Streams entries into CSV one record at a time, so the list is never held in memory here. The
 * source drives the work: it calls the visitor for each entry, and the visitor opens the file if
 * needed and writes one record. After the source ends, the same opening step covers an empty list,
 * and the flush sends what is still buffered.
 */
#include "application/transactions_csv.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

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
                                 const CategoryNames& names, const AccountNames* accounts) {
  // Empty until the mark has been written, so it also tells whether the file is open.
  std::optional<Writer> out;
  // Opens the file on the first entry, or at the end when there is none.
  auto start = [&]() -> base::Error {
    if (out) return {};
    // The writer is made only after the mark went through; when the mark fails there is nothing to
    // flush.
    if (auto err = sink(kByteOrderMark)) return err;
    out.emplace(sink);
    std::vector<std::string_view> header(kOwnCsvHeader.begin(), kOwnCsvHeader.end());
    if (accounts != nullptr) header.push_back(kOwnCsvAccountHeader);
    return out->WriteRecord(header);
  };

  base::Error err = entries([&](const domain::entity::Transaction& txn) -> base::Error {
    if (auto err = start()) return err;
    const auto name = names.find(txn.category_id);
    std::vector<std::string> record{
        fmt::format_int(txn.id).c_str(),
        std::string(
            OwnCsvTypeCell(txn.type == "income" ? EntryType::kIncome : EntryType::kExpense)),
        OwnCsvYuanCell(txn.amount),
        EscapeFormula(name == names.end() ? std::string_view() : std::string_view(name->second)),
        EscapeFormula(txn.note),
        OwnCsvWallClockCell(txn.happened_at),
        OwnCsvWallClockCell(txn.created_at),
    };
    if (accounts != nullptr) {
      const auto account = txn.account_id ? accounts->find(*txn.account_id) : accounts->end();
      record.push_back(EscapeFormula(
          account == accounts->end() ? std::string_view() : std::string_view(account->second)));
    }
    const std::vector<std::string_view> fields(record.begin(), record.end());
    return out->WriteRecord(fields);
  });
  // Does nothing if an entry already opened the file.
  if (!err) err = start();
  if (out) {
    base::Error flushed = out->Flush();
    // An earlier error is kept over one from the flush.
    if (!err) err = flushed;
  }
  return err;
}

}  // namespace mavrel::application
