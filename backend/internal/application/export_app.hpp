#pragma once

#include "application/transactions_csv.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_filter.hpp"
#include "domain/repository/transaction_repository.hpp"

namespace mavrel::application {

// The CSV download: every entry matching a filter, categories by name, and
// accounts by name in a last column once any account exists or the filter
// names one.
class ExportApp {
 public:
  ExportApp(const domain::repository::TransactionRepository& txn_repo,
            const domain::repository::CategoryRepository& cat_repo,
            const domain::repository::AccountRepository& account_repo);

  // Reads the category and account names, then writes the file of every entry matching
  // the filter's conditions (its page and size are ignored) to `sink`, as
  // WriteTransactionsCsv does. A failure to read the names comes back
  // before anything reaches the sink.
  base::Error WriteCsv(const base::Context& ctx,
                       const domain::repository::TransactionFilter& filter,
                       const ByteSink& sink) const;

 private:
  const domain::repository::TransactionRepository& txn_repo_;
  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::AccountRepository& account_repo_;
};

}  // namespace mavrel::application
