/*
 * Copies column names and values out of a prepared statement into owned strings and integers, so
 * they outlive the next step and the statement itself.
 */
#include "infrastructure/db/statement.hpp"

#include <sqlite3.h>

namespace mavrel::infrastructure::db {

void StmtDeleter::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Value ColumnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
      return std::monostate{};
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
    default: {
      // The pointer is taken before the byte count because this call may convert the value, a REAL
      // to text for example, and the count must describe the converted form. A zero-length blob
      // gives a null pointer, read as an empty string.
      const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, i));
      return std::string(text == nullptr ? "" : text,
                         static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
    }
  }
}

void ReadRow(sqlite3_stmt* stmt, std::vector<Value>* values) {
  const int n = sqlite3_column_count(stmt);
  values->clear();
  values->reserve(n);
  for (int i = 0; i < n; ++i) values->push_back(ColumnValue(stmt, i));
}

std::vector<std::string> ColumnNames(sqlite3_stmt* stmt) {
  std::vector<std::string> names;
  const int n = sqlite3_column_count(stmt);
  names.reserve(n);
  for (int i = 0; i < n; ++i) names.emplace_back(sqlite3_column_name(stmt, i));
  return names;
}

}  // namespace mavrel::infrastructure::db
