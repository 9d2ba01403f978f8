#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "infrastructure/db/connection_pool.hpp"
#include "infrastructure/db/value.hpp"

namespace mavrel::infrastructure::db {

class Database;

// The rows of a query. Holds its connection until the last row has been
// read (Next returned false) or Close is called; destruction closes.
class Rows final : public RowScanner {
 public:
  Rows(Rows&&) noexcept = default;
  Rows& operator=(Rows&&) = delete;
  ~Rows() override = default;

  // Moves to the next row; false at the end or on an error (see IterationError), after
  // which the connection has been released.
  bool Next();
  // The error that ended the iteration, if any.
  base::Error IterationError() const { return err_; }
  // Releases the statement and the connection; safe to call twice.
  void Close();

 protected:
  base::Error ScanInto(std::span<const Dest> dests) override;

 private:
  friend class Database;
  Rows(LeasedStatement leased, base::Context ctx);

  std::optional<LeasedStatement> leased_;
  base::Context ctx_;
  std::vector<std::string> names_;
  std::vector<Value> values_;  // reused by every Scan
  base::Error err_;
  bool on_row_ = false;
};

}  // namespace mavrel::infrastructure::db
