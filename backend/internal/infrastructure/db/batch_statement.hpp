#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "infrastructure/db/statement.hpp"
#include "infrastructure/db/value.hpp"

struct sqlite3;

namespace mavrel::infrastructure::db {

// One prepared statement bound and run again and again on a connection held
// for a whole batch of work (Database::WithWriter or WithReader). Built with
// `rows` > 1, it is a multi-row statement: `sql` followed by `rows` copies of
// `values` joined by commas, e.g. "INSERT INTO t(a,b) VALUES" and "(?,?)".
// Parameters are numbered from 1 across all rows. A failure to prepare or
// bind sticks and comes back from Step.
class BatchStatement {
 public:
  BatchStatement(sqlite3* handle, std::string_view sql, std::string_view values = {},
                 size_t rows = 1);

  BatchStatement& Text(int i, std::string_view s);
  BatchStatement& Int(int i, int64_t n);
  BatchStatement& Null(int i);

  // Runs the statement once; `row` tells whether it produced a row. The
  // statement is reset for the next run either way.
  base::Error Step(bool* row = nullptr);
  // Runs the statement to its end, handing each row's columns to `row`
  // (see ReadRow); resets it for the next run either way.
  base::Error StepRows(const std::function<void(const std::vector<Value>& values)>& row);
  // The row id of the last row this connection inserted.
  int64_t LastInsertId() const;

 private:
  sqlite3* handle_;
  StmtPtr stmt_;
  int rc_ = 0;
};

// Runs `work` in one write transaction (BEGIN IMMEDIATE) on `handle`:
// commits when it succeeds, rolls back when it or the commit fails.
base::Error InWriteTransaction(sqlite3* handle, const std::function<base::Error()>& work);

}  // namespace mavrel::infrastructure::db
