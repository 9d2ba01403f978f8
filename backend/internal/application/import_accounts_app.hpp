#pragma once

#include <string_view>

#include "application/import_app.hpp"
#include "application/transfer_app.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/import_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// An import that books on the person's accounts: checks the accounts the
// choices map payment texts to, then previews or imports through ImportApp,
// writing the transfers of the neutral rows through TransferApp (as a
// transfer made by hand is written, fee entry and all) in the same
// transaction as the entries. The collaborators must outlive it.
class ImportAccountsApp {
 public:
  struct Parts {
    const ImportApp& imports;
    const TransferApp& transfers;
    const domain::repository::AccountRepository& accounts;
    const domain::repository::ImportRepository& import_repo;
    const domain::repository::WriteTransaction& writes;
  };
  explicit ImportAccountsApp(const Parts& parts) : p_(parts) {}

  // ImportApp::Preview, refused first for a mapped account that does not
  // exist (ErrTxnAccountNotFound wrapped with its id) or is archived
  // (ErrImportAccountArchived wrapped with its id).
  base::Result<ImportPlan> Preview(const base::Context& ctx, std::string_view text,
                                   const ImportChoices& choices) const;
  // ImportApp::Import and the transfers, all in one transaction or
  // nothing; refused as Preview.
  base::Result<ImportOutcome> Import(const base::Context& ctx, std::string_view text,
                                     const ImportChoices& choices) const;

 private:
  base::Error CheckAccounts(const base::Context& ctx, const ImportChoices& choices) const;

  Parts p_;
};

}  // namespace mavrel::application
