/*
 * Maps accounts and their balance adjustments to table rows and back. Reads run a fixed SELECT and
 * pass each row to ScanAccount or ScanAdjustment, which turn stored texts into kinds and times;
 * writes build their parameters in the order of the statement's placeholders. Nothing but position
 * ties a column to its field, so a column added to a statement must be added at the same place in
 * the matching scan or value list.
 */
#include "infrastructure/repository/account_repo_impl.hpp"

#include "infrastructure/db/read_rows.hpp"
#include "infrastructure/repository/base_names.hpp"

namespace mavrel::infrastructure::repository {
namespace {

// ScanAccount reads these eleven columns in this order.
constexpr std::string_view kAccountColumns =
    "SELECT id, name, kind, opening_balance, credit_limit, statement_day, due_day, sort_order, "
    "archived, created_at, updated_at FROM accounts";
// The id settles ties, so accounts with an equal sort_order keep a stable order.
constexpr std::string_view kListOrder = " ORDER BY sort_order, id";
constexpr std::string_view kAccountById = " WHERE id=?";
// The second parameter leaves one account out, so an account being renamed does not clash with
// itself. With an id that no row has, every account is compared.
constexpr std::string_view kAccountNameTaken =
    "SELECT EXISTS(SELECT 1 FROM accounts WHERE name=? AND id<>?)";
// Ten placeholders: the eight from AccountValues, then created_at and updated_at.
constexpr std::string_view kInsertAccount =
    "INSERT INTO accounts(name, kind, opening_balance, credit_limit, statement_day, due_day, "
    "sort_order, archived, created_at, updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)";
// The first eight placeholders take AccountValues, then come updated_at and the id. created_at is
// not in the list, so an update leaves it as stored.
constexpr std::string_view kUpdateAccount =
    "UPDATE accounts SET name=?, kind=?, opening_balance=?, credit_limit=?, statement_day=?, "
    "due_day=?, sort_order=?, archived=?, updated_at=? WHERE id=?";
constexpr std::string_view kDeleteAccount = "DELETE FROM accounts WHERE id=?";
// Each count is a seek in an index that begins with the account.
constexpr std::string_view kCountReferences =
    "SELECT (SELECT COUNT(*) FROM entry_accounts WHERE account_id=?1)"
    " + (SELECT COUNT(*) FROM transfers WHERE from_account_id=?1)"
    " + (SELECT COUNT(*) FROM transfers WHERE to_account_id=?1)"
    " + (SELECT COUNT(*) FROM account_adjustments WHERE account_id=?1)";
constexpr std::string_view kInsertAdjustment =
    "INSERT INTO account_adjustments(account_id, amount, happened_at, created_at) "
    "VALUES(?,?,?,?)";
// Newest first; of two adjustments at the same moment, the one with the higher id comes first.
constexpr std::string_view kListAdjustments =
    "SELECT id, account_id, amount, happened_at, created_at FROM account_adjustments "
    "WHERE account_id=? ORDER BY happened_at DESC, id DESC";

using domain::entity::Account;
using domain::entity::Adjustment;
using domain::entity::FormatStored;
using domain::entity::ParseRfc3339;

// Takes pairs of stored text and target field. The first text that does not parse ends the loop,
// with the fields before it already set; the scan functions then return the error and drop the
// half-filled entity.
Error ParseTimes(std::initializer_list<std::pair<const std::string*, domain::entity::Time*>> all) {
  for (auto [text, field] : all) {
    auto parsed = ParseRfc3339(*text);
    if (!parsed) return parsed.error();
    *field = *parsed;
  }
  return {};
}

Result<Account> ScanAccount(db::RowScanner& row) {
  Account a;
  std::string kind, created_at, updated_at;
  // A scan has no boolean destination, so the flag is read as an integer and compared with zero
  // below.
  int64_t archived = 0;
  if (Error err = row.Scan(a.id, a.name, kind, a.opening_balance, a.credit_limit, a.statement_day,
                           a.due_day, a.sort_order, archived, created_at, updated_at)) {
    return Fail(err);
  }
  // The table's CHECK holds the kind to the known ones.
  a.kind = domain::entity::ParseAccountKind(kind).value_or(domain::entity::AccountKind::kOther);
  a.archived = archived != 0;
  if (Error err = ParseTimes({{&created_at, &a.created_at}, {&updated_at, &a.updated_at}})) {
    return Fail(err);
  }
  return a;
}

Result<Adjustment> ScanAdjustment(db::RowScanner& row) {
  Adjustment a;
  std::string happened_at, created_at;
  if (Error err = row.Scan(a.id, a.account_id, a.amount, happened_at, created_at)) {
    return Fail(err);
  }
  if (Error err = ParseTimes({{&happened_at, &a.happened_at}, {&created_at, &a.created_at}})) {
    return Fail(err);
  }
  return a;
}

// The eight values that INSERT and UPDATE share, in the order both statements list them. The
// callers append what differs, so a change here must be made in both statements. An absent limit
// or day is stored as NULL.
std::vector<db::Value> AccountValues(const Account& a) {
  return {a.name,
          std::string(domain::entity::AccountKindName(a.kind)),
          a.opening_balance,
          db::NullableInt(a.credit_limit),
          db::NullableInt(a.statement_day),
          db::NullableInt(a.due_day),
          a.sort_order,
          int64_t{a.archived ? 1 : 0}};
}

}  // namespace

Result<std::vector<Account>> AccountRepo::List(const Context& ctx) const {
  return db::ReadAll(db_.Query(ctx, std::string(kAccountColumns) + std::string(kListOrder)),
                     ScanAccount);
}

Result<std::optional<Account>> AccountRepo::FindById(const Context& ctx, int64_t id) const {
  return db::ReadOptional(
      db_.QueryRow(ctx, std::string(kAccountColumns) + std::string(kAccountById), {id}),
      ScanAccount);
}

Result<bool> AccountRepo::NameTaken(const Context& ctx, const std::string& name,
                                    int64_t except_id) const {
  // EXISTS yields one row holding 0 or 1, never NULL, so a plain integer can take it.
  int64_t taken = 0;
  if (Error err = db_.QueryRow(ctx, kAccountNameTaken, {name, except_id}).Scan(taken))
    return Fail(err);
  return taken != 0;
}

Error AccountRepo::Create(const Context& ctx, Account& account) const {
  std::vector<db::Value> args = AccountValues(account);
  args.emplace_back(FormatStored(account.created_at));
  args.emplace_back(FormatStored(account.updated_at));
  auto id = db_.Write(ctx, kInsertAccount, args);
  if (!id) return id.error();
  // The caller's account receives its new id once the insert has succeeded; after a failure it is
  // unchanged.
  account.id = *id;
  return {};
}

Error AccountRepo::Update(const Context& ctx, const Account& account) const {
  std::vector<db::Value> args = AccountValues(account);
  args.emplace_back(FormatStored(account.updated_at));
  args.emplace_back(account.id);
  auto done = db_.Write(ctx, kUpdateAccount, args);
  return done ? Error() : done.error();
}

Error AccountRepo::Delete(const Context& ctx, int64_t id) const {
  auto done = db_.Write(ctx, kDeleteAccount, {id});
  return done ? Error() : done.error();
}

Result<int64_t> AccountRepo::CountReferences(const Context& ctx, int64_t id) const {
  // COUNT gives 0, not NULL, when nothing matches, so an unused account reads as 0. The single id
  // bound here serves all four counts through ?1.
  int64_t n = 0;
  if (Error err = db_.QueryRow(ctx, kCountReferences, {id}).Scan(n)) return Fail(err);
  return n;
}

Error AccountRepo::AddAdjustment(const Context& ctx, Adjustment& adjustment) const {
  // The values follow the column list of kInsertAdjustment, with both times written as text that
  // ScanAdjustment parses back.
  auto id = db_.Write(ctx, kInsertAdjustment,
                      {adjustment.account_id, adjustment.amount,
                       FormatStored(adjustment.happened_at), FormatStored(adjustment.created_at)});
  if (!id) return id.error();
  adjustment.id = *id;
  return {};
}

Result<std::vector<Adjustment>> AccountRepo::Adjustments(const Context& ctx,
                                                         int64_t account_id) const {
  return db::ReadAll(db_.Query(ctx, kListAdjustments, {account_id}), ScanAdjustment);
}

}  // namespace mavrel::infrastructure::repository
