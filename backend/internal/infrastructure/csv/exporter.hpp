#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/entity/transaction.hpp"
#include "domain/error.hpp"

namespace mavrel::infrastructure::csv {

// Where the file's bytes go; an error ends the export.
using ByteSink = std::function<domain::Error(std::string_view)>;
// Receives one entry; an error stops the source.
using TransactionVisitor = std::function<domain::Error(const domain::entity::Transaction&)>;
// Hands every entry to the visitor in file order and returns the first error,
// its own or the visitor's.
using TransactionSource = std::function<domain::Error(const TransactionVisitor&)>;
// Category id to category name.
using CategoryNames = std::unordered_map<int64_t, std::string>;

// Writes entries as a CSV file that spreadsheet programs open directly:
// byte-order mark, Chinese headings, amounts in yuan, categories by name.
// Has no state; any number of exports may share one instance.
class Exporter {
 public:
  // Writes the whole file to `sink`: the byte-order mark straight to the
  // sink, then the header and one record per entry of `entries` through a
  // 4096-byte buffer, which is flushed on every return.
  //
  // Nothing reaches the sink before the source has produced its first entry
  // or ended without error, so a source that fails at once leaves the sink
  // untouched. Returns the first failure of the source or the sink.
  domain::Error WriteTransactions(const ByteSink& sink, const TransactionSource& entries,
                                  const CategoryNames& names) const;
};

}  // namespace mavrel::infrastructure::csv
