/*
 * Stores budget settings and reads them, and the monthly expense totals, back as domain values.
 * Put and Delete each run two statements inside one write transaction, so what they report about a
 * row belongs to the same state they change. Settings are read through ScanSetting, where a month,
 * rollover or time that does not parse is an error; Spending instead skips a total whose month
 * does not parse.
 */
#include "infrastructure/repository/budget_repo_impl.hpp"

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// The unique index on (coalesce(category_id, 0), from_month) is the
// conflict: a second setting of a budget for the same month replaces the
// first, which keeps its id and created_at.
constexpr std::string_view kPutSetting =
    "INSERT INTO budget_settings(category_id,amount,from_month,rollover,created_at,updated_at) "
    "VALUES(?,?,?,?,?,?) ON CONFLICT DO UPDATE SET amount=excluded.amount, "
    "rollover=excluded.rollover, updated_at=excluded.updated_at";
// Uses the same coalesce as the unique index, so 0 finds the setting without a category; comparing
// category_id with NULL by "=" would match no row.
constexpr std::string_view kFindPut =
    "SELECT id, created_at FROM budget_settings WHERE coalesce(category_id, 0)=? AND from_month=?";
constexpr std::string_view kDeleteSetting = "DELETE FROM budget_settings WHERE id=?";
constexpr std::string_view kCountSetting = "SELECT COUNT(*) FROM budget_settings WHERE id=?";
// NULL (all spending) sorts first.
constexpr std::string_view kListSettings =
    "SELECT id, category_id, amount, from_month, rollover, created_at, updated_at "
    "FROM budget_settings ORDER BY category_id, from_month";
// A range of the month totals' primary key (month, category_id, type).
constexpr std::string_view kSpending =
    "SELECT month, category_id, amount FROM txn_month_totals "
    "WHERE month>=? AND month<=? AND type='expense'";

using domain::entity::BudgetSetting;
using domain::entity::Month;
using domain::entity::ParseRfc3339;

base::Error Malformed(std::string_view what, const std::string& text) {
  return Error::New("budget_settings: " + std::string(what) + " " + text);
}

// Reads the seven setting columns of the scanner's current row.
Result<BudgetSetting> ScanSetting(db::RowScanner& row) {
  BudgetSetting s;
  std::string from_month, rollover, created_at, updated_at;
  if (Error err =
          row.Scan(s.id, s.category_id, s.amount, from_month, rollover, created_at, updated_at)) {
    return Fail(err);
  }
  // The columns are scanned as text and parsed afterwards, so a bad month or rollover is reported
  // with its column name and the stored text.
  const auto month = Month::Parse(from_month);
  if (!month) return Fail(Malformed("from_month", from_month));
  s.from_month = *month;
  const auto mode = domain::entity::ParseRollover(rollover);
  if (!mode) return Fail(Malformed("rollover", rollover));
  s.rollover = *mode;
  auto created = ParseRfc3339(created_at);
  if (!created) return Fail(created.error());
  s.created_at = *created;
  auto updated = ParseRfc3339(updated_at);
  if (!updated) return Fail(updated.error());
  s.updated_at = *updated;
  return s;
}

}  // namespace

// Inserts the setting, or overwrites the one stored for the same category and month, then copies
// the row's id and created_at into the caller's setting. A budget first put on May 1 and again on
// May 2 comes back with the creation time of May 1, not the one passed in.
Error BudgetRepo::Put(const Context& ctx, BudgetSetting& setting) const {
  return db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    const std::string month = setting.from_month.Text();
    auto done = db_.Exec(tx, kPutSetting,
                         {db::NullableInt(setting.category_id), setting.amount, month,
                          std::string(RolloverName(setting.rollover)),
                          domain::entity::FormatStored(setting.created_at),
                          domain::entity::FormatStored(setting.updated_at)});
    if (!done) return done.error();
    std::string created_at;
    // The row is looked up by its key because the conflict path updates an existing row and
    // inserts none, so there is no new row id to rely on.
    if (Error err = db_.QueryRow(tx, kFindPut, {setting.category_id.value_or(0), month})
                        .Scan(setting.id, created_at)) {
      return err;
    }
    auto created = ParseRfc3339(created_at);
    if (!created) return created.error();
    setting.created_at = *created;
    return {};
  });
}

// An id that is not stored gives false, not an error. The row is counted before the delete, since
// afterwards the count would be 0 in either case.
Result<bool> BudgetRepo::Delete(const Context& ctx, int64_t id) const {
  bool found = false;
  const Error err = db_.WriteTransaction(ctx, [&](const Context& tx) -> Error {
    int64_t n = 0;
    if (Error count = db_.QueryRow(tx, kCountSetting, {id}).Scan(n)) return count;
    found = n > 0;
    auto done = db_.Exec(tx, kDeleteSetting, {id});
    return done ? Error() : done.error();
  });
  // found is set before the delete runs, so it is returned only if the whole transaction
  // succeeded.
  if (err) return Fail(err);
  return found;
}

Result<std::vector<BudgetSetting>> BudgetRepo::List(const Context& ctx) const {
  return db::ReadAll(db_.Query(ctx, kListSettings), ScanSetting);
}

// Both months are included. They are compared as text, which follows the calendar for zero-padded
// months such as 2024-05 and 2024-06. The query sets no order, so callers must not rely on one,
// and a first month after the last gives an empty list.
Result<std::vector<domain::repository::CategorySpending>> BudgetRepo::Spending(const Context& ctx,
                                                                               Month first,
                                                                               Month last) const {
  auto rows = db_.Query(ctx, kSpending, {first.Text(), last.Text()});
  if (!rows) return Fail(rows.error());
  std::vector<domain::repository::CategorySpending> list;
  while (rows->Next()) {
    std::string month;
    domain::repository::CategorySpending s;
    if (Error err = rows->Scan(month, s.category_id, s.amount)) return Fail(err);
    // A text another program wrote that names no month belongs to none.
    const auto parsed = Month::Parse(month);
    if (!parsed) continue;
    s.month = *parsed;
    list.push_back(s);
  }
  // Checked after the loop so that a read that broke off is not returned as a complete but shorter
  // list.
  if (Error err = rows->IterationError()) return Fail(err);
  return list;
}

}  // namespace mavrel::infrastructure::repository
