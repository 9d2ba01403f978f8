// The balance reads of AccountRepo: whole months and days from the totals
// the triggers keep, and the rows only for a bound's own day.
#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/account_repo_impl.hpp"
#include "infrastructure/repository/base_names.hpp"

namespace mavrel::infrastructure::repository {
namespace {

using domain::repository::AccountMonthMoves;

constexpr std::string_view kAllMoves =
    "SELECT account_id, SUM(amount) FROM account_month_totals GROUP BY account_id";
// ?1 the account, ?2 the bound's month, ?3 its day, ?4 the bound: the
// months before the bound's, the days of its month before its day, and the
// rows of its day up to the bound (texts of that day are those from the
// day's own text up). The day's entries are found by time and then tested
// for the account (CROSS JOIN keeps that order): the other way round walks
// every entry the account ever had.
constexpr std::string_view kMovesUpTo =
    "SELECT (SELECT COALESCE(SUM(amount), 0) FROM account_month_totals"
    "   WHERE account_id=?1 AND month<?2)"
    " + (SELECT COALESCE(SUM(amount), 0) FROM account_day_totals"
    "   WHERE account_id=?1 AND day>=?2 AND day<?3)"
    " + (SELECT COALESCE(SUM(CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END), 0)"
    "   FROM transactions AS t CROSS JOIN entry_accounts AS a ON a.transaction_id=t.id"
    "   WHERE a.account_id=?1 AND t.happened_at>=?3 AND t.happened_at<=?4)"
    " + (SELECT COALESCE(SUM((to_account_id=?1) * amount - (from_account_id=?1) * amount), 0)"
    "   FROM transfers WHERE (from_account_id=?1 OR to_account_id=?1)"
    "   AND happened_at>=?3 AND happened_at<=?4)"
    " + (SELECT COALESCE(SUM(amount), 0) FROM account_adjustments"
    "   WHERE account_id=?1 AND happened_at>=?3 AND happened_at<=?4)";
constexpr std::string_view kMonthlyMoves =
    "SELECT account_id, month, amount FROM account_month_totals WHERE month<=? "
    "ORDER BY account_id, month";
constexpr std::string_view kFirstMonth = "SELECT MIN(month) FROM account_month_totals";

constexpr size_t kMonthPrefix = 7;
constexpr size_t kDayPrefix = 10;

}  // namespace

Result<std::map<int64_t, int64_t>> AccountRepo::Moves(const Context& ctx) const {
  auto rows = db_.Query(ctx, kAllMoves);
  if (!rows) return Fail(rows.error());
  std::map<int64_t, int64_t> moves;
  while (rows->Next()) {
    int64_t account = 0;
    int64_t amount = 0;
    if (Error err = rows->Scan(account, amount)) return Fail(err);
    moves[account] = amount;
  }
  if (Error err = rows->IterationError()) return Fail(err);
  return moves;
}

Result<int64_t> AccountRepo::MovesUpTo(const Context& ctx, int64_t account_id,
                                       const domain::entity::Time& at) const {
  const std::string bound = domain::entity::FormatStored(at);
  int64_t moves = 0;
  if (Error err = db_.QueryRow(ctx, kMovesUpTo,
                               {account_id, bound.substr(0, kMonthPrefix),
                                bound.substr(0, kDayPrefix), bound})
                      .Scan(moves)) {
    return Fail(err);
  }
  return moves;
}

Result<std::vector<AccountMonthMoves>> AccountRepo::MonthlyMoves(
    const Context& ctx, const std::string& last_month) const {
  return db::ReadAll(db_.Query(ctx, kMonthlyMoves, {last_month}),
                     [](db::RowScanner& row) -> Result<AccountMonthMoves> {
                       AccountMonthMoves m;
                       if (Error err = row.Scan(m.account_id, m.month, m.amount)) return Fail(err);
                       return m;
                     });
}

Result<std::optional<std::string>> AccountRepo::FirstMonth(const Context& ctx) const {
  std::optional<std::string> month;
  if (Error err = db_.QueryRow(ctx, kFirstMonth).Scan(month)) return Fail(err);
  return month;
}

}  // namespace mavrel::infrastructure::repository
