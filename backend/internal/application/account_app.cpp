/*
 * Reads accounts with the figures worked out from their moves, and checks and stores changes to
 * them. A balance is computed on reading, as the opening balance plus the account's moves, and
 * View derives the credit figures from it. Create and Update both fill an Account from the input
 * and end in Save, which checks it, writes it in a transaction and reads it back through Get.
 * Delete and Reconcile also make their decision inside the transaction that writes.
 */
#include "application/account_app.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "application/account_rules.hpp"
#include "application/errors.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using base::Context;
using base::Error;
using base::Fail;
using base::Result;
using domain::entity::Account;
using domain::entity::AccountKind;

Error AccountNotFound(int64_t id) { return WithId(ErrAccountNotFound(), id); }

Date LocalDateToday(const domain::Clock& clock) {
  const base::CivilTime c = domain::entity::ToCivil(clock.Now());
  return Date{c.year, c.month, c.day};
}

}  // namespace

Result<AccountView> AccountApp::View(const Context& ctx, Account account, int64_t moves) const {
  AccountView view;
  view.balance = account.opening_balance + moves;
  if (account.kind == AccountKind::kCredit) {
    // A credit account owes when its balance is negative: a balance of -12000 gives 12000 owed,
    // and one of 500 gives 0.
    view.owed = std::max<int64_t>(0, -view.balance);
    // With a limit of 50000 and 12000 owed, 38000 is available. The result goes below zero when
    // more is owed than the limit allows.
    if (account.credit_limit) view.available = *account.credit_limit - *view.owed;
    if (account.statement_day) {
      const auto due_day =
          account.due_day ? std::optional<int>(static_cast<int>(*account.due_day)) : std::nullopt;
      // The amount starts at 0 and is replaced below only if the closing day can be placed in
      // local time.
      Statement statement{LastClosedStatement(LocalDateToday(clock_),
                                              static_cast<int>(*account.statement_day), due_day),
                          0};
      const Date& end = statement.dates.end;
      if (const auto midnight = domain::LocalMidnight(clock_, end.year, end.month, end.day)) {
        // Only moves up to the end of the statement's last day count. With an opening balance of
        // 0, 30000 spent before that and 30000 paid back later, the statement shows 30000 while
        // owed is 0.
        auto closed =
            accounts_.MovesUpTo(ctx, account.id, domain::EndOfLocalDay(clock_, *midnight));
        if (!closed) return Fail(closed.error());
        statement.amount = std::max<int64_t>(0, -(account.opening_balance + *closed));
      }
      view.statement = statement;
    }
  }
  // Moved last, since the lines above still read the account.
  view.account = std::move(account);
  return view;
}

// Turns a missing row into an error, so callers deal with either a failure or an account that
// exists.
Result<Account> AccountApp::Found(const Context& ctx, int64_t id) const {
  auto found = accounts_.FindById(ctx, id);
  if (!found) return Fail(found.error());
  if (!*found) return Fail(AccountNotFound(id));
  return std::move(**found);
}

Result<std::vector<AccountView>> AccountApp::List(const Context& ctx) const {
  auto list = accounts_.List(ctx);
  if (!list) return Fail(list.error());
  // One read brings the totals for the whole list. An account without an entry in the result has
  // no moves and counts as 0.
  auto moves = accounts_.Moves(ctx);
  if (!moves) return Fail(moves.error());
  std::vector<AccountView> views;
  for (Account& account : *list) {
    // Looked up before the account is moved into View, which takes it over.
    const auto it = moves->find(account.id);
    auto view = View(ctx, std::move(account), it == moves->end() ? 0 : it->second);
    if (!view) return Fail(view.error());
    views.push_back(std::move(*view));
  }
  return views;
}

Result<AccountView> AccountApp::Get(const Context& ctx, int64_t id) const {
  auto account = Found(ctx, id);
  if (!account) return Fail(account.error());
  auto moves = accounts_.Moves(ctx);
  if (!moves) return Fail(moves.error());
  const auto it = moves->find(id);
  return View(ctx, std::move(*account), it == moves->end() ? 0 : it->second);
}

// Expects an account with the input already applied. Field rules are checked before the
// transaction starts, the name rule inside it.
Result<AccountView> AccountApp::Save(const Context& ctx, Account account, bool create) const {
  if (Error err = CheckAccount(account)) return Fail(err);
  account.updated_at = clock_.Now();
  if (create) account.created_at = account.updated_at;
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    // Checked in the same transaction as the write, so the answer still holds when the row is
    // stored.
    auto taken = accounts_.NameTaken(tx, account.name, account.id);
    if (!taken) return taken.error();
    if (*taken) return ErrAccountExists();
    return create ? accounts_.Create(tx, account) : accounts_.Update(tx, account);
  });
  if (err) return Fail(err);
  // The id is read from the account after the write, so for a new one accounts_.Create has to have
  // filled it in.
  return Get(ctx, account.id);
}

Result<AccountView> AccountApp::Create(const Context& ctx, const dto::AccountInput& in) const {
  Account account;
  if (Error err = ApplyAccountInput(in, /*kind_required=*/true, account)) return Fail(err);
  return Save(ctx, std::move(account), /*create=*/true);
}

Result<AccountView> AccountApp::Update(const Context& ctx, int64_t id,
                                       const dto::AccountInput& in) const {
  // Starting from the stored account is what keeps the fields the input leaves out.
  auto account = Found(ctx, id);
  if (!account) return Fail(account.error());
  if (Error err = ApplyAccountInput(in, /*kind_required=*/false, *account)) return Fail(err);
  return Save(ctx, std::move(*account), /*create=*/false);
}

Error AccountApp::Delete(const Context& ctx, int64_t id) const {
  return writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto account = Found(tx, id);
    if (!account) return account.error();
    auto references = accounts_.CountReferences(tx, id);
    if (!references) return references.error();
    // The count is taken in the deleting transaction, so no reference can be added between the
    // check and the removal. The count goes into the message: two references add "(引用 2 条)".
    if (*references > 0) {
      return Error::Wrap(ErrAccountInUse(),
                         fmt::format("{} (引用 {} 条)", ErrAccountInUse().Text(), *references));
    }
    return accounts_.Delete(tx, id);
  });
}

Result<int64_t> AccountApp::BalanceAt(const Context& ctx, int64_t id,
                                      const domain::entity::Time& at) const {
  auto account = Found(ctx, id);
  if (!account) return Fail(account.error());
  auto moves = accounts_.MovesUpTo(ctx, id, at);
  if (!moves) return Fail(moves.error());
  return account->opening_balance + *moves;
}

Result<int64_t> AccountApp::Reconcile(const Context& ctx, int64_t id,
                                      const dto::ReconcileInput& in) const {
  // The cap holds for both signs and is tested before anything is read.
  if (in.balance > domain::entity::kMaxAmountFen || in.balance < -domain::entity::kMaxAmountFen) {
    return Fail(ErrAmountTooLarge());
  }
  const auto now = clock_.Now();
  // The time chosen here serves twice: the balance is computed at it and the adjustment is
  // recorded at it.
  domain::entity::Adjustment adjustment{0, id, 0, in.happened_at.IsZero() ? now : in.happened_at,
                                        now};
  // Read and written in one transaction: no move can come in between.
  const Error err = writes_.Run(ctx, [&](const Context& tx) -> Error {
    auto balance = BalanceAt(tx, id, adjustment.happened_at);
    if (!balance) return balance.error();
    // A computed balance of 9500 and a stated one of 10000 give 500; a stated 9000 gives -500.
    adjustment.amount = in.balance - *balance;
    // An empty error lets the transaction end as a success, and the caller gets 0 back.
    if (adjustment.amount == 0) return {};
    return accounts_.AddAdjustment(tx, adjustment);
  });
  if (err) return Fail(err);
  return adjustment.amount;
}

Result<std::vector<domain::entity::Adjustment>> AccountApp::Adjustments(const Context& ctx,
                                                                        int64_t id) const {
  // Looking the account up first makes an unknown id an error before the adjustments are read.
  if (auto account = Found(ctx, id); !account) return Fail(account.error());
  return accounts_.Adjustments(ctx, id);
}

}  // namespace mavrel::application
