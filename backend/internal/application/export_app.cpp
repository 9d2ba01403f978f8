/*
 * Loads the category and account names into in-memory tables first, then gives the CSV writer a
 * callback that runs the filtered query, so the writer pulls the entries itself.
 */
#include "application/export_app.hpp"

namespace mavrel::application {

ExportApp::ExportApp(const domain::repository::TransactionRepository& txn_repo,
                     const domain::repository::CategoryRepository& cat_repo,
                     const domain::repository::AccountRepository& account_repo)
    : txn_repo_(txn_repo), cat_repo_(cat_repo), account_repo_(account_repo) {}

base::Error ExportApp::WriteCsv(const base::Context& ctx,
                                const domain::repository::TransactionFilter& filter,
                                const ByteSink& sink) const {
  auto categories = cat_repo_.List(ctx);
  if (!categories) return categories.error();
  CategoryNames names(categories->size());
  for (const auto& c : *categories) names[c.id] = c.name;
  auto accounts = account_repo_.List(ctx);
  if (!accounts) return accounts.error();
  AccountNames account_names(accounts->size());
  for (const auto& a : *accounts) account_names[a.id] = a.name;
  // Filtering by an account asks for the account column even when no account exists; otherwise an
  // empty account list passes a null table.
  const bool with_accounts = !accounts->empty() || filter.account_id.has_value();

  // Holds ctx and filter by reference, so it may be called only while WriteCsv is running.
  const TransactionSource entries = [&](const TransactionVisitor& visit) {
    return txn_repo_.ForEach(ctx, filter, visit);
  };
  return WriteTransactionsCsv(sink, entries, names, with_accounts ? &account_names : nullptr);
}

}  // namespace mavrel::application
