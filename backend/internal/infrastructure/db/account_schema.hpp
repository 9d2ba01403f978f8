#pragma once

#include <string>
#include <string_view>

namespace mavrel::infrastructure::db {

// The accounts' step of the derived schema: the tables accounts,
// entry_accounts, transfers and account_adjustments (data, created when
// missing and never dropped), the per-account day and month totals of the
// balance moves (account_day_totals, account_month_totals), the triggers
// that keep those right whoever writes the file, and the triggers that
// count a change of an entry's account as a change of the entries.
struct AccountStep {
  std::string schema;
  std::string_view build;  // fills the totals from the rows; safe to run again
};
AccountStep AccountSchemaStep();

// A later step: each account's number of entries and of transfers
// (account_counts), kept by triggers on entry_accounts and transfers.
AccountStep AccountCountsStep();

// Drops the derived objects of the steps (totals, counts and their
// triggers), never their data tables.
std::string DropAccountDerived();

}  // namespace mavrel::infrastructure::db
