#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/error.hpp"
#include "domain/entity/transaction.hpp"

namespace mavrel::application {

// Where the file's bytes go; an error ends the export.
using ByteSink = std::function<base::Error(std::string_view)>;
// Receives one entry; an error stops the source.
using TransactionVisitor = std::function<base::Error(const domain::entity::Transaction&)>;
// Hands every entry to the visitor in file order and returns the first error,
// its own or the visitor's.
using TransactionSource = std::function<base::Error(const TransactionVisitor&)>;
// Category id to category name; account id to account name.
using CategoryNames = std::unordered_map<int64_t, std::string>;
using AccountNames = std::unordered_map<int64_t, std::string>;

// Writes entries as a CSV file that spreadsheet programs open directly:
// byte-order mark, Chinese headings, amounts in yuan, categories by name,
// and with `accounts` a last column of each entry's account by name.
// The byte-order mark goes straight to the sink, then the header and one
// record per entry of `entries` through a 4096-byte buffer, which is flushed
// on every return.
//
// Nothing reaches the sink before the source has produced its first entry
// or ended without error, so a source that fails at once leaves the sink
// untouched. Returns the first failure of the source or the sink.
base::Error WriteTransactionsCsv(const ByteSink& sink, const TransactionSource& entries,
                                 const CategoryNames& names,
                                 const AccountNames* accounts = nullptr);

}  // namespace mavrel::application
