#include "application/export_app.hpp"

namespace mavrel::application {

ExportApp::ExportApp(const domain::repository::TransactionRepository& txn_repo,
                     const domain::repository::CategoryRepository& cat_repo)
    : txn_repo_(txn_repo), cat_repo_(cat_repo) {}

base::Error ExportApp::WriteCsv(const base::Context& ctx,
                                const domain::repository::TransactionFilter& filter,
                                const ByteSink& sink) const {
  auto categories = cat_repo_.List(ctx);
  if (!categories) return categories.error();
  CategoryNames names(categories->size());
  for (const auto& c : *categories) names[c.id] = c.name;

  const TransactionSource entries = [&](const TransactionVisitor& visit) {
    return txn_repo_.ForEach(ctx, filter, visit);
  };
  return WriteTransactionsCsv(sink, entries, names);
}

}  // namespace mavrel::application
