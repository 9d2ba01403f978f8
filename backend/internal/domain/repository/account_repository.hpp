#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/entity/account.hpp"
#include "domain/entity/transfer.hpp"

namespace mavrel::domain::repository {

// The sum of one account's balance moves within one month: the first seven
// characters of the moves' happened-at texts.
struct AccountMonthMoves {
  int64_t account_id = 0;
  std::string month;
  int64_t amount = 0;
};

// Storage of accounts and of the moves of their balances: income and
// expense entries booked on them, transfers and adjustments, summed as
// signed fen (money in up, money out down). Every operation takes the
// caller's context first.
class AccountRepository {
 public:
  virtual ~AccountRepository() = default;

  // Every account by sort order, then id; empty when there are none.
  virtual base::Result<std::vector<entity::Account>> List(const base::Context& ctx) const = 0;
  // The stored account, or nullopt (and no error) when no row has the id.
  virtual base::Result<std::optional<entity::Account>> FindById(const base::Context& ctx,
                                                                int64_t id) const = 0;
  // Whether an account other than `except_id` has this name.
  virtual base::Result<bool> NameTaken(const base::Context& ctx, const std::string& name,
                                       int64_t except_id) const = 0;
  // Inserts the account; on success sets `account.id`.
  virtual base::Error Create(const base::Context& ctx, entity::Account& account) const = 0;
  // Writes every field but the id and created-at; no row is no error.
  virtual base::Error Update(const base::Context& ctx, const entity::Account& account) const = 0;
  // Deletes the row; the caller checks first that nothing refers to it.
  virtual base::Error Delete(const base::Context& ctx, int64_t id) const = 0;
  // How many entries, transfers (either side) and adjustments refer to it.
  virtual base::Result<int64_t> CountReferences(const base::Context& ctx, int64_t id) const = 0;

  // Every account's moves of all time, by account id; an account without
  // any is absent.
  virtual base::Result<std::map<int64_t, int64_t>> Moves(const base::Context& ctx) const = 0;
  // One account's moves whose happened-at text is at or below `at` in its
  // stored form (compared as text, as the listing's bounds are).
  virtual base::Result<int64_t> MovesUpTo(const base::Context& ctx, int64_t account_id,
                                          const entity::Time& at) const = 0;
  // The moves per account and month for the months up to `last_month`
  // ("YYYY-MM") included, by account then month; months without any are
  // absent.
  virtual base::Result<std::vector<AccountMonthMoves>> MonthlyMoves(
      const base::Context& ctx, const std::string& last_month) const = 0;
  // The oldest month text of any move; nullopt when there is none.
  virtual base::Result<std::optional<std::string>> FirstMonth(const base::Context& ctx) const = 0;

  // Inserts the adjustment; on success sets `adjustment.id`.
  virtual base::Error AddAdjustment(const base::Context& ctx,
                                    entity::Adjustment& adjustment) const = 0;
  // One account's adjustments, newest first.
  virtual base::Result<std::vector<entity::Adjustment>> Adjustments(const base::Context& ctx,
                                                                    int64_t account_id) const = 0;
};

}  // namespace mavrel::domain::repository
