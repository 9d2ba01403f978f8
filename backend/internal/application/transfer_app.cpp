/*
 * Keeps transfers between two accounts, with a fee stored as an ordinary expense entry that the
 * transfer points to. Create and Update both go through Write, which judges the input, fills the
 * transfer, and then writes the fee entry and the transfer in one transaction. Delete removes the
 * two together in the same way. Methods that take tx must be given the context of the running
 * transaction.
 */
#include "application/transfer_app.hpp"

#include <fmt/format.h>

#include "application/errors.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Transfer;

constexpr std::string_view kExpense = "expense";

Error TransferNotFound(int64_t id) { return WithId(ErrTransferNotFound(), id); }

// The first fault found is the one told. An amount must be at least 1, while a fee of 0 is fine
// and means no fee; both share the same upper limit.
Error Refusal(const dto::TransferInput& in) {
  if (in.amount <= 0) return ErrAmountInvalid();
  if (in.amount > domain::entity::kMaxAmountFen) return ErrAmountTooLarge();
  if (in.fee < 0) return ErrFeeInvalid();
  if (in.fee > domain::entity::kMaxAmountFen) return ErrAmountTooLarge();
  if (in.from_account_id == in.to_account_id) return ErrTransferSameAccount();
  return {};
}

}  // namespace

Result<domain::repository::TransferPage> TransferApp::List(
    const Context& ctx, const domain::repository::TransferFilter& filter) const {
  return s_.transfers.List(ctx, filter);
}

Result<Transfer> TransferApp::Get(const Context& ctx, int64_t id) const {
  auto found = s_.transfers.FindById(ctx, id);
  if (!found) return Fail(found.error());
  // An absent id becomes an error here, so Update and Delete need no check of their own.
  if (!*found) return Fail(TransferNotFound(id));
  return std::move(**found);
}

// Finds the fee category by name and type among the top-level ones, or creates it on first need.
// It uses the caller's transaction, so a new category is written together with the fee that needed
// it.
Result<int64_t> TransferApp::FeeCategory(const Context& tx) const {
  auto found = s_.categories.FindTopLevel(tx, std::string(kFeeCategoryName), std::string(kExpense));
  if (!found) return Fail(found.error());
  if (*found) return **found;
  const auto now = clock_.Now();
  domain::entity::Category fee{
      0, std::string(kFeeCategoryName), std::string(kExpense), std::nullopt, 0, "", now, now};
  if (Error err = s_.categories.Create(tx, fee)) return Fail(err);
  return fee.id;
}

// Brings the fee entry in line with in.fee and sets the link in transfer, which the caller must
// store afterwards. A fee of 0 deletes an existing entry or does nothing; a positive fee updates
// the existing entry or creates one.
Error TransferApp::WriteFee(const Context& tx, const dto::TransferInput& in,
                            Transfer& transfer) const {
  std::optional<domain::entity::Transaction> entry;
  if (transfer.fee_transaction_id) {
    auto found = s_.entries.FindById(tx, *transfer.fee_transaction_id);
    if (!found) return found.error();
    // Empty when the linked entry no longer exists; a positive fee then gets a new entry and a new
    // link.
    entry = std::move(*found);
  }
  if (in.fee == 0) {
    transfer.fee_transaction_id.reset();
    return entry ? s_.entries.Delete(tx, entry->id) : Error();
  }
  const auto now = clock_.Now();
  if (!entry) {
    auto category = FeeCategory(tx);
    if (!category) return category.error();
    // Id 0 marks the entry as new, which picks Create over Update below.
    domain::entity::Transaction fee{0,   std::string(kExpense), in.fee, *category, "", {}, now,
                                    now, std::nullopt};
    entry = fee;
  }
  // Set for new and existing entries alike, so the fee follows the transfer's time and paying
  // account. The category and note of an existing entry stay as they are.
  entry->amount = in.fee;
  entry->happened_at = transfer.happened_at;
  entry->account_id = transfer.from_account_id;
  entry->updated_at = now;
  if (entry->id == 0) {
    if (Error err = s_.entries.Create(tx, *entry)) return err;
  } else if (Error err = s_.entries.Update(tx, *entry)) {
    return err;
  }
  // Read after the write, as Create fills in the id of a new entry.
  transfer.fee_transaction_id = entry->id;
  return {};
}

Error TransferApp::Write(const Context& ctx, const dto::TransferInput& in, Transfer& transfer,
                         bool create) const {
  if (Error err = Refusal(in)) return err;
  transfer.from_account_id = in.from_account_id;
  transfer.to_account_id = in.to_account_id;
  transfer.amount = in.amount;
  transfer.fee = in.fee;
  transfer.note = in.note;
  // One reading serves for updated_at, for a missing happened_at and, on create, for created_at.
  // An update leaves created_at as it was found.
  transfer.updated_at = clock_.Now();
  transfer.happened_at = in.happened_at.IsZero() ? transfer.updated_at : in.happened_at;
  if (create) transfer.created_at = transfer.updated_at;
  return s_.writes.Run(ctx, [&](const Context& tx) -> Error {
    // The fee goes first because the transfer row stores the fee entry's id.
    Error err = WriteFee(tx, in, transfer);
    if (!err) err = create ? s_.transfers.Create(tx, transfer) : s_.transfers.Update(tx, transfer);
    return err ? Unwritten(tx, in, err) : err;
  });
}

Error TransferApp::Unwritten(const Context& tx, const dto::TransferInput& in,
                             const Error& err) const {
  // The storage refuses a row on an unknown account, so a write that went
  // through needs no look at the accounts: they are read only here, the
  // first unknown one being what the person is told.
  for (const int64_t account : {in.from_account_id, in.to_account_id}) {
    // The paying account is looked at first, so it is the one named when both are unknown. If both
    // exist, the original error is returned.
    auto found = s_.accounts.FindById(tx, account);
    if (!found) return found.error();
    if (!*found) return WithId(ErrTxnAccountNotFound(), account);
  }
  return err;
}

Result<Transfer> TransferApp::Create(const Context& ctx, const dto::TransferInput& in) const {
  Transfer transfer;
  if (Error err = Write(ctx, in, transfer, /*create=*/true)) return Fail(err);
  return transfer;
}

Result<Transfer> TransferApp::Update(const Context& ctx, int64_t id,
                                     const dto::TransferInput& in) const {
  // An unknown id is reported before the input is judged.
  auto transfer = Get(ctx, id);
  if (!transfer) return Fail(transfer.error());
  if (Error err = Write(ctx, in, *transfer, /*create=*/false)) return Fail(err);
  return transfer;
}

Error TransferApp::Delete(const Context& ctx, int64_t id) const {
  return s_.writes.Run(ctx, [&](const Context& tx) -> Error {
    // Read before the row is deleted, since the link to the fee entry is in it.
    auto transfer = Get(tx, id);
    if (!transfer) return transfer.error();
    if (Error err = s_.transfers.Delete(tx, id)) return err;
    if (!transfer->fee_transaction_id) return {};
    return s_.entries.Delete(tx, *transfer->fee_transaction_id);
  });
}

}  // namespace mavrel::application
