#pragma once

#include <memory>
#include <string>
#include <vector>

#include "infrastructure/db/value.hpp"

struct sqlite3_stmt;

namespace mavrel::infrastructure::db {

// A prepared statement, finalized when its owner goes.
struct StmtDeleter {
  void operator()(sqlite3_stmt* stmt) const;
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// The value of column `i` of the statement's current row.
Value ColumnValue(sqlite3_stmt* stmt, int i);
// Replaces `*values` with every column of the statement's current row.
void ReadRow(sqlite3_stmt* stmt, std::vector<Value>* values);
// The statement's column names, in column order.
std::vector<std::string> ColumnNames(sqlite3_stmt* stmt);

}  // namespace mavrel::infrastructure::db
