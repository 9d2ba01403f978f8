#include "application/transaction_app.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"
#include "domain/entity/entry_type.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Transaction;
using domain::repository::TransactionFilter;
using domain::repository::TransactionPage;

Error NotFoundError(int64_t id) {
  return Error::Wrap(ErrTxnNotFound(), fmt::format("{}: {}", ErrTxnNotFound().Text(), id));
}

// ErrTxnCategoryNotFound when no category has the id; storage errors as they are.
Error CheckCategory(const domain::repository::CategoryRepository& cat_repo, const Context& ctx,
                    int64_t category_id) {
  auto found = cat_repo.FindById(ctx, category_id);
  if (!found) return found.error();
  if (!found->has_value()) return ErrTxnCategoryNotFound();
  return {};
}

}  // namespace

TransactionApp::TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                               const domain::repository::CategoryRepository& cat_repo,
                               const domain::Clock& clock)
    : txn_repo_(txn_repo), cat_repo_(cat_repo), clock_(clock) {}

Error TransactionApp::Validate(const dto::TransactionInput& in) const {
  if (!domain::entity::ParseEntryType(in.type)) return ErrTxnTypeInvalid();
  if (in.amount <= 0) return ErrAmountInvalid();
  if (in.amount > domain::entity::kMaxAmountFen) return ErrAmountTooLarge();
  return {};
}

Result<TransactionPage> TransactionApp::List(const Context& ctx,
                                             const TransactionFilter& filter) const {
  return txn_repo_.List(ctx, filter);
}

Result<std::optional<Transaction>> TransactionApp::Get(const Context& ctx, int64_t id) const {
  return txn_repo_.FindById(ctx, id);
}

Result<Transaction> TransactionApp::Create(const Context& ctx, dto::TransactionInput in) const {
  if (Error err = Validate(in)) return Fail(err);
  const auto now = clock_.Now();
  Transaction t{
      0,  std::move(in.type), in.amount, in.category_id, std::move(in.note), in.happened_at, now,
      now};
  // The foreign key checks the category within the insert: no lookup first.
  if (Error err = txn_repo_.Create(ctx, t)) {
    return Fail(err.Is(domain::repository::ErrCategoryMissing()) ? ErrTxnCategoryNotFound() : err);
  }
  return t;
}

Result<Transaction> TransactionApp::Update(const Context& ctx, int64_t id,
                                           dto::TransactionInput in) const {
  auto found = txn_repo_.FindById(ctx, id);
  if (!found) return Fail(found.error());
  if (!found->has_value()) return Fail(NotFoundError(id));
  if (Error err = Validate(in)) return Fail(err);
  if (Error err = CheckCategory(cat_repo_, ctx, in.category_id)) return Fail(err);
  Transaction t = std::move(**found);
  t.type = std::move(in.type);
  t.amount = in.amount;
  t.category_id = in.category_id;
  t.note = std::move(in.note);
  t.happened_at = in.happened_at;
  t.updated_at = clock_.Now();
  if (Error err = txn_repo_.Update(ctx, t)) return Fail(err);
  return t;
}

Error TransactionApp::Delete(const Context& ctx, int64_t id) const {
  auto found = txn_repo_.FindById(ctx, id);
  if (!found) return found.error();
  if (!found->has_value()) return NotFoundError(id);
  return txn_repo_.Delete(ctx, id);
}

}  // namespace mavrel::application
