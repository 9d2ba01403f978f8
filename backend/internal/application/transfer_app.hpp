#pragma once

#include <cstdint>
#include <optional>

#include "application/dto/account_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/transfer.hpp"
#include "domain/repository/account_repository.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "domain/repository/transfer_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// The expense category a transfer's fee is booked under, made when first
// needed.
inline constexpr std::string_view kFeeCategoryName = "手续费";

// The rules for transfers between two of the person's accounts. A fee is an
// expense entry of its own on the source account, under kFeeCategoryName,
// written, changed and deleted with its transfer. The collaborators must
// outlive it.
class TransferApp {
 public:
  struct Stores {
    const domain::repository::TransferRepository& transfers;
    const domain::repository::AccountRepository& accounts;
    const domain::repository::TransactionRepository& entries;
    const domain::repository::CategoryRepository& categories;
    const domain::repository::WriteTransaction& writes;
  };
  TransferApp(const Stores& stores, const domain::Clock& clock) : s_(stores), clock_(clock) {}

  base::Result<domain::repository::TransferPage> List(
      const base::Context& ctx, const domain::repository::TransferFilter& filter) const;
  // ErrTransferNotFound wrapped with the id when there is none.
  base::Result<domain::entity::Transfer> Get(const base::Context& ctx, int64_t id) const;
  // Refused: an amount not above 0 (ErrAmountInvalid) or beyond the cap
  // (ErrAmountTooLarge), a negative fee (ErrFeeInvalid), one account on
  // both sides (ErrTransferSameAccount), an unknown account
  // (ErrTxnAccountNotFound wrapped with its id). The zero time is now.
  base::Result<domain::entity::Transfer> Create(const base::Context& ctx,
                                                const dto::TransferInput& in) const;
  // Replaces every field; refused as Create, or ErrTransferNotFound.
  base::Result<domain::entity::Transfer> Update(const base::Context& ctx, int64_t id,
                                                const dto::TransferInput& in) const;
  // Deletes the transfer and its fee entry; ErrTransferNotFound.
  base::Error Delete(const base::Context& ctx, int64_t id) const;

 private:
  base::Error Write(const base::Context& ctx, const dto::TransferInput& in,
                    domain::entity::Transfer& transfer, bool create) const;
  base::Error WriteFee(const base::Context& tx, const dto::TransferInput& in,
                       domain::entity::Transfer& transfer) const;
  base::Result<int64_t> FeeCategory(const base::Context& tx) const;
  // What a failed write tells: an unknown account if there is one, else `err`.
  base::Error Unwritten(const base::Context& tx, const dto::TransferInput& in,
                        const base::Error& err) const;

  Stores s_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
