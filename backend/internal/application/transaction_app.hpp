#pragma once

#include <cstdint>
#include <optional>

#include "application/dto/transaction_batch.hpp"
#include "application/dto/transaction_input.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/money.hpp"
#include "domain/entity/transaction.hpp"
#include "domain/repository/category_repository.hpp"
#include "domain/repository/transaction_repository.hpp"
#include "domain/repository/write_transaction.hpp"

namespace mavrel::application {

// The rules for listing, creating, changing and deleting entries.
class TransactionApp {
 public:
  TransactionApp(const domain::repository::TransactionRepository& txn_repo,
                 const domain::repository::CategoryRepository& cat_repo,
                 const domain::repository::WriteTransaction& writes, const domain::Clock& clock);

  base::Result<domain::repository::TransactionPage> List(
      const base::Context& ctx, const domain::repository::TransactionFilter& filter) const;
  // The stored entry, or nullopt when no entry has the id.
  base::Result<std::optional<domain::entity::Transaction>> Get(const base::Context& ctx,
                                                               int64_t id) const;
  base::Result<domain::entity::Transaction> Create(const base::Context& ctx,
                                                   dto::TransactionInput in) const;
  base::Result<domain::entity::Transaction> Update(const base::Context& ctx, int64_t id,
                                                   dto::TransactionInput in) const;
  base::Error Delete(const base::Context& ctx, int64_t id) const;
  // One change to every selected entry, all or nothing: "set_category"
  // books them under the category (and sets their updated-at), "delete"
  // deletes them. Returns how many entries it acted on; listed ids that no
  // entry has are not counted. Refused, with nothing changed: both or
  // neither of ids and filter (ErrBatchSelection); no ids (ErrBatchIdsEmpty)
  // or more than kMaxBatchIds (ErrBatchTooMany); another action
  // (ErrBatchAction); "set_category" without a category (ErrBatchNoCategory)
  // or with an unknown one (ErrTxnCategoryNotFound wrapped as
  // "分类不存在: <id>"), or over entries of the other type
  // (ErrBatchTypeMismatch wrapped with their number).
  base::Result<int64_t> Batch(const base::Context& ctx, dto::TransactionBatch in) const;

 private:
  base::Error Validate(const dto::TransactionInput& in) const;

  const domain::repository::TransactionRepository& txn_repo_;
  const domain::repository::CategoryRepository& cat_repo_;
  const domain::repository::WriteTransaction& writes_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
