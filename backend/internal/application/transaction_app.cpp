#include "application/transaction_app.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Transaction;
using domain::repository::TransactionFilter;
using domain::repository::TransactionPage;

// Exactly "income" or "expense", byte for byte.
bool validTxnType(const std::string& type) { return type == "income" || type == "expense"; }

Error notFound(int64_t id) {
  return Error::Wrap(ErrTxnNotFound(), fmt::format("{}: {}", ErrTxnNotFound().Text(), id));
}

// ErrTxnCategoryNotFound when no category has the id; storage errors as they are.
Error checkCategory(const domain::repository::CategoryRepository& cat_repo, const Context& ctx,
                    int64_t category_id) {
  auto found = cat_repo.FindByID(ctx, category_id);
  if (!found) return found.error();
  if (!found->has_value()) return ErrTxnCategoryNotFound();
  return {};
}

}  // namespace

TransactionApp::TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                               const domain::repository::CategoryRepository& cat_repo,
                               const domain::Clock& clock)
    : txnRepo_(txn_repo), catRepo_(cat_repo), clock_(clock) {}

Error TransactionApp::validate(const dto::TransactionInput& in) const {
  if (!validTxnType(in.Type)) return ErrTxnTypeInvalid();
  if (in.Amount <= 0) return ErrAmountInvalid();
  return {};
}

Result<TransactionPage> TransactionApp::List(const Context& ctx,
                                             const TransactionFilter& filter) const {
  return txnRepo_.List(ctx, filter);
}

Result<std::optional<Transaction>> TransactionApp::Get(const Context& ctx, int64_t id) const {
  return txnRepo_.FindByID(ctx, id);
}

Error TransactionApp::ForEach(const Context& ctx, const TransactionFilter& filter,
                              const std::function<Error(const Transaction&)>& visit) const {
  return txnRepo_.ForEach(ctx, filter, visit);
}

Result<Transaction> TransactionApp::Create(const Context& ctx, dto::TransactionInput in) const {
  if (Error err = validate(in)) return Fail(err);
  if (Error err = checkCategory(catRepo_, ctx, in.CategoryID)) return Fail(err);
  const auto now = clock_.Now();
  Transaction t{
      0, std::move(in.Type), in.Amount, in.CategoryID, std::move(in.Note), in.HappenedAt, now, now};
  if (Error err = txnRepo_.Create(ctx, t)) return Fail(err);
  return t;
}

Result<Transaction> TransactionApp::Update(const Context& ctx, int64_t id,
                                           dto::TransactionInput in) const {
  auto found = txnRepo_.FindByID(ctx, id);
  if (!found) return Fail(found.error());
  if (!found->has_value()) return Fail(notFound(id));
  if (Error err = validate(in)) return Fail(err);
  if (Error err = checkCategory(catRepo_, ctx, in.CategoryID)) return Fail(err);
  Transaction t = std::move(**found);
  t.Type = std::move(in.Type);
  t.Amount = in.Amount;
  t.CategoryID = in.CategoryID;
  t.Note = std::move(in.Note);
  t.HappenedAt = in.HappenedAt;
  t.UpdatedAt = clock_.Now();
  if (Error err = txnRepo_.Update(ctx, t)) return Fail(err);
  return t;
}

Error TransactionApp::Delete(const Context& ctx, int64_t id) const {
  auto found = txnRepo_.FindByID(ctx, id);
  if (!found) return found.error();
  if (!found->has_value()) return notFound(id);
  return txnRepo_.Delete(ctx, id);
}

}  // namespace mavrel::application
