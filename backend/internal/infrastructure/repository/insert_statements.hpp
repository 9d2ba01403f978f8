#pragma once

#include <string_view>

namespace mavrel::infrastructure::repository {

// The INSERTs of a category and of an entry, shared by their repositories
// and the import, which writes the same rows many at a time.
inline constexpr std::string_view kInsertCategory =
    "INSERT INTO categories(name,type,parent_id,sort_order,icon,created_at,updated_at) "
    "VALUES(?,?,?,?,?,?,?)";
// An entry's INSERT is kInsertTxnInto followed by one kTxnValues per row.
inline constexpr std::string_view kInsertTxnInto =
    "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
    "VALUES";
inline constexpr std::string_view kTxnValues = "(?,?,?,?,?,?,?)";
// The one-row form.
inline constexpr std::string_view kInsertTxn =
    "INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
    "VALUES(?,?,?,?,?,?,?)";
static_assert(kInsertTxn.substr(0, kInsertTxnInto.size()) == kInsertTxnInto &&
              kInsertTxn.substr(kInsertTxnInto.size()) == kTxnValues);

}  // namespace mavrel::infrastructure::repository
