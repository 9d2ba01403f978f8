/*
 * Adds account checks and the writing of transfers to the plain import. Preview and Import both
 * run CheckAccounts first, so a bad mapping is refused before the file is read. With accounts
 * mapped, Import opens one write transaction in which ImportApp writes the entries and the planned
 * transfers follow one by one.
 */
#include "application/import_accounts_app.hpp"

#include <map>

#include "application/errors.hpp"

namespace mavrel::application {

base::Error ImportAccountsApp::CheckAccounts(const base::Context& ctx,
                                             const ImportChoices& choices) const {
  if (choices.accounts.empty()) return {};
  auto accounts = p_.accounts.List(ctx);
  if (!accounts) return accounts.error();
  std::map<int64_t, bool> archived;
  // Archived accounts are kept in the map so that they get their own error instead of counting as
  // not found.
  for (const auto& a : *accounts) archived[a.id] = a.archived;
  for (const auto& [text, id] : choices.accounts) {
    const auto found = archived.find(id);
    if (found == archived.end()) return WithId(ErrTxnAccountNotFound(), id);
    if (found->second) return WithId(ErrImportAccountArchived(), id);
  }
  return {};
}

base::Result<ImportPlan> ImportAccountsApp::Preview(const base::Context& ctx, std::string_view text,
                                                    const ImportChoices& choices) const {
  if (base::Error err = CheckAccounts(ctx, choices)) return base::Fail(err);
  return p_.imports.Preview(ctx, text, choices);
}

base::Result<ImportOutcome> ImportAccountsApp::Import(const base::Context& ctx,
                                                      std::string_view text,
                                                      const ImportChoices& choices) const {
  if (base::Error err = CheckAccounts(ctx, choices)) return base::Fail(err);
  // Without accounts no row can become a transfer: the entries alone make
  // the transaction, as they always did.
  if (choices.accounts.empty()) return p_.imports.Import(ctx, text, choices);
  ImportOutcome outcome;
  const base::Error err = p_.writes.Run(ctx, [&](const base::Context& tx) -> base::Error {
    auto imported = p_.imports.Import(tx, text, choices);
    if (!imported) return imported.error();
    outcome = std::move(*imported);
    // The count is set before the loop increments it through the dereference, so a file without
    // transfers reports 0.
    outcome.transfers_created = 0;
    const std::string_view layout = import::LayoutName(outcome.layout);
    // ImportApp::Import has already dropped the duplicates from this list.
    for (const PlannedTransfer& t : outcome.transfers) {
      const dto::TransferInput in{t.from_account_id, t.to_account_id, t.amount, t.fee, t.note,
                                  t.happened_at};
      auto written = p_.transfers.Create(tx, in);
      if (!written) return written.error();
      // The key is noted in the same transaction as the transfer, so that a later import of the
      // file can recognise it. An error returned here fails the whole run.
      if (base::Error noted = p_.import_repo.NoteImportedTransfer(tx, written->id, layout, t.key)) {
        return noted;
      }
      ++*outcome.transfers_created;
    }
    return {};
  });
  if (err) return base::Fail(err);
  // The plans have been carried out by now, and the caller gets only their count.
  outcome.transfers.clear();
  return outcome;
}

}  // namespace mavrel::application
