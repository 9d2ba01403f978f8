/*
 * Applies the rules for entries on top of the repositories. Create and Update validate the input,
 * build a Transaction and hand it to the repository, and SaveError turns a refused write into this
 * layer's errors. Batch judges the request alone first, then looks up, counts and writes inside
 * one run of writes_. The app holds references, not copies, so the repositories, the write
 * transaction and the clock must outlive it.
 */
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

// Actions are compared byte for byte, so another case or spelling is refused by BatchRefusal.
constexpr std::string_view kSetCategory = "set_category";
constexpr std::string_view kDelete = "delete";

Error TransactionNotFound(int64_t id) { return WithId(ErrTxnNotFound(), id); }

// ErrTxnCategoryNotFound when no category has the id; storage errors as they are.
Error CheckCategory(const domain::repository::CategoryRepository& cat_repo, const Context& ctx,
                    int64_t category_id) {
  auto found = cat_repo.FindById(ctx, category_id);
  if (!found) return found.error();
  if (!found->has_value()) return ErrTxnCategoryNotFound();
  return {};
}

// A refused write in the use cases' terms: an unknown account or category.
Error SaveError(const Error& err, const std::optional<int64_t>& account_id) {
  if (err.Is(domain::repository::ErrAccountMissing())) {
    // An entry that names no account is reported with id 0.
    return WithId(ErrTxnAccountNotFound(), account_id.value_or(0));
  }
  if (err.Is(domain::repository::ErrCategoryMissing())) return ErrTxnCategoryNotFound();
  return err;
}

// Why a batch change cannot start, judged on the request alone; no error
// when it can.
Error BatchRefusal(const dto::TransactionBatch& in) {
  // Two optionals that are both set or both unset compare equal here, so exactly one of ids and
  // filter gets past this line.
  if (in.ids.has_value() == in.filter.has_value()) return ErrBatchSelection();
  if (in.ids && in.ids->empty()) return ErrBatchIdsEmpty();
  if (in.ids && static_cast<int64_t>(in.ids->size()) > dto::kMaxBatchIds) return ErrBatchTooMany();
  if (in.action != kSetCategory && in.action != kDelete) return ErrBatchAction();
  // A category sent along with delete passes and is never read.
  if (in.action == kSetCategory && !in.category_id) return ErrBatchNoCategory();
  return {};
}

}  // namespace

TransactionApp::TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                               const domain::repository::CategoryRepository& cat_repo,
                               const domain::repository::WriteTransaction& writes,
                               const domain::Clock& clock)
    : txn_repo_(txn_repo), cat_repo_(cat_repo), writes_(writes), clock_(clock) {}

// The order decides which error is told when several fields are wrong: type, then amount. Amounts
// from 1 up to and including kMaxAmountFen pass; the category is left to the callers.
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
  // One reading serves as both created_at and updated_at, so a new entry has them equal.
  const auto now = clock_.Now();
  // The id starts at 0 and the repository's Create fills in the real one, which is how the
  // returned entry carries it. A zero happened_at is kept, not replaced by now.
  Transaction t{
      0,   std::move(in.type), in.amount, in.category_id, std::move(in.note), in.happened_at, now,
      now, in.account_id};
  // The foreign keys check the category and the account within the
  // insert: no lookup first.
  if (Error err = txn_repo_.Create(ctx, t)) return Fail(SaveError(err, t.account_id));
  return t;
}

Result<Transaction> TransactionApp::Update(const Context& ctx, int64_t id,
                                           dto::TransactionInput in) const {
  // Existence comes before validation, so an unknown id is reported as such even when the input is
  // also bad.
  auto found = txn_repo_.FindById(ctx, id);
  if (!found) return Fail(found.error());
  if (!found->has_value()) return Fail(TransactionNotFound(id));
  if (Error err = Validate(in)) return Fail(err);
  // Unlike Create, an unknown category is looked for before the write. The write is a separate
  // call, so a refusal from the storage still goes through SaveError.
  if (Error err = CheckCategory(cat_repo_, ctx, in.category_id)) return Fail(err);
  // Starting from the stored entry keeps its id and created_at. Everything else is overwritten, so
  // a note or account missing from the input is cleared, not kept.
  Transaction t = std::move(**found);
  t.type = std::move(in.type);
  t.amount = in.amount;
  t.category_id = in.category_id;
  t.note = std::move(in.note);
  t.happened_at = in.happened_at;
  t.updated_at = clock_.Now();
  t.account_id = in.account_id;
  if (Error err = txn_repo_.Update(ctx, t)) return Fail(SaveError(err, t.account_id));
  return t;
}

Error TransactionApp::Delete(const Context& ctx, int64_t id) const {
  // This lookup is what tells an unknown id apart from a successful delete.
  auto found = txn_repo_.FindById(ctx, id);
  if (!found) return found.error();
  if (!found->has_value()) return TransactionNotFound(id);
  return txn_repo_.Delete(ctx, id);
}

Result<int64_t> TransactionApp::Batch(const Context& ctx, dto::TransactionBatch in) const {
  if (Error refused = BatchRefusal(in)) return Fail(refused);
  const bool set_category = in.action == kSetCategory;
  // in.ids is moved from here on and must not be read again. With ids given, the filter part is a
  // default one.
  const domain::repository::TransactionSelection selection{std::move(in.ids),
                                                           in.filter.value_or(TransactionFilter{})};
  int64_t changed = 0;
  // Judged and done in one transaction, so nothing can change in between.
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    // Stays empty for delete, where the other_type count made from it is not looked at.
    std::string type;
    if (set_category) {
      auto target = cat_repo_.FindById(tx, *in.category_id);
      if (!target) return target.error();
      if (!*target) {
        return WithId(ErrTxnCategoryNotFound(), *in.category_id);
      }
      type = (*target)->type;
    }
    auto counts = txn_repo_.CountSelected(tx, selection, type);
    if (!counts) return counts.error();
    // One entry of the other type is enough to refuse all. With two expense entries and one income
    // entry selected for an expense category, other_type is 1 and the text names 1.
    if (set_category && counts->other_type > 0) {
      return Error::Wrap(ErrBatchTypeMismatch(),
                         fmt::format("有 {} 条{}，未做任何修改", counts->other_type,
                                     ErrBatchTypeMismatch().Text()));
    }
    // Counted before the write, because a delete leaves nothing to count; it reaches the caller
    // only when the whole run succeeds.
    changed = counts->entries;
    if (set_category) return txn_repo_.SetCategory(tx, selection, *in.category_id, clock_.Now());
    return txn_repo_.DeleteSelected(tx, selection);
  });
  if (err) return Fail(err);
  return changed;
}

}  // namespace mavrel::application
