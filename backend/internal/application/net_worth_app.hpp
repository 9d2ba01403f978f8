#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "domain/clock.hpp"
#include "domain/entity/time.hpp"
#include "domain/repository/account_repository.hpp"

namespace mavrel::application {

// What the accounts held at the end of one month.
struct NetWorthMonth {
  std::string month;        // "month": "YYYY-MM"
  int64_t assets = 0;       // "assets": the positive balances
  int64_t liabilities = 0;  // "liabilities": the negative balances, as a positive sum
  int64_t net = 0;          // "net": assets - liabilities
};

// Net worth month by month. A balance at the end of a month is the opening
// balance and every move whose happened-at text names that month or an
// earlier one, as the monthly statistics place entries. The repository
// must outlive it.
class NetWorthApp {
 public:
  NetWorthApp(const domain::repository::AccountRepository& accounts, const domain::Clock& clock)
      : accounts_(accounts), clock_(clock) {}

  // From the month of `start` (else of the first move, else this month) to
  // the month of `end` (else this month); empty without accounts.
  // ErrRangeReversed for a start after the end, ErrRangeTooLarge for a
  // range given beyond 1,200 months; without one, the newest 1,200.
  base::Result<std::vector<NetWorthMonth>> Series(
      const base::Context& ctx, const std::optional<domain::entity::Time>& start,
      const std::optional<domain::entity::Time>& end) const;

 private:
  const domain::repository::AccountRepository& accounts_;
  const domain::Clock& clock_;
};

}  // namespace mavrel::application
