#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/credit_statement.hpp"
#include "application/dto/account_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/account.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// A card's last closed statement and what it left owed.
struct Statement {
  StatementDates dates;
  int64_t amount = 0;  // owed at the end of its last day, >= 0
};

// An account with the figures read from its moves.
struct AccountView {
  domain::entity::Account account;
  int64_t balance = 0;  // opening balance + every move
  // Credit accounts only.
  std::optional<int64_t> owed;         // what the balance owes, >= 0
  std::optional<int64_t> available;    // limit - owed, with a limit
  std::optional<Statement> statement;  // with a statement day
};

// The rules for accounts: their fields, their balances, reconciliation.
// The collaborators must outlive it.
class AccountApp {
 public:
  AccountApp(const domain::repository::AccountRepository& accounts,
             const domain::repository::WriteTransaction& writes, const domain::Clock& clock)
      : accounts_(accounts), writes_(writes), clock_(clock) {}

  // Every account in sort order, then id, with its figures.
  base::Result<std::vector<AccountView>> List(const base::Context& ctx) const;
  // ErrAccountNotFound wrapped with the id when there is none.
  base::Result<AccountView> Get(const base::Context& ctx, int64_t id) const;
  // Refused: a name empty or over 64 characters (ErrAccountNameInvalid), a
  // kind left out or unknown (ErrAccountKindInvalid), credit fields on
  // another kind (ErrAccountCreditOnly), a day outside 1-28
  // (ErrAccountDayInvalid), a negative limit (ErrCreditLimitInvalid), an
  // amount beyond the cap (ErrAmountTooLarge), a name taken
  // (ErrAccountExists).
  base::Result<AccountView> Create(const base::Context& ctx, const dto::AccountInput& in) const;
  // The fields given replace the stored ones; a kind that stops being
  // credit drops the credit fields not given. Refused as Create, or
  // ErrAccountNotFound.
  base::Result<AccountView> Update(const base::Context& ctx, int64_t id,
                                   const dto::AccountInput& in) const;
  // ErrAccountNotFound, or ErrAccountInUse wrapped with the number of
  // entries, transfers and adjustments that refer to it.
  base::Error Delete(const base::Context& ctx, int64_t id) const;
  // The balance at `at`: the opening balance and the moves up to it.
  base::Result<int64_t> BalanceAt(const base::Context& ctx, int64_t id,
                                  const domain::entity::Time& at) const;
  // Records the difference between `in.balance` and the balance computed at
  // its time (now for the zero time) as an adjustment, and returns it;
  // nothing is written for 0.
  base::Result<int64_t> Reconcile(const base::Context& ctx, int64_t id,
                                  const dto::ReconcileInput& in) const;
  // The account's adjustments, newest first.
  base::Result<std::vector<domain::entity::Adjustment>> Adjustments(const base::Context& ctx,
                                                                    int64_t id) const;

 private:
  base::Result<AccountView> View(const base::Context& ctx, domain::entity::Account account,
                                 int64_t moves) const;
  base::Result<domain::entity::Account> Found(const base::Context& ctx, int64_t id) const;
  base::Result<AccountView> Save(const base::Context& ctx, domain::entity::Account account,
                                 bool create) const;

  const domain::repository::AccountRepository& accounts_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
