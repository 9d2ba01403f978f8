/*
 * Merges the given input fields into an account, and decides whether an account may be stored.
 * ApplyAccountInput refuses only an unknown or missing kind and leaves names, days and amounts
 * unchecked. CheckAccount therefore has to run on the merged account before it is written.
 */
#include "application/account_rules.hpp"

#include <cstdlib>

#include "application/errors.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {
namespace {

using domain::entity::AccountKind;

constexpr size_t kMaxNameCharacters = 64;
constexpr int64_t kFirstDay = 1;
// Every month has a 28th, so a day in this range exists in all of them.
constexpr int64_t kLastDay = 28;

// Characters of UTF-8 text: the bytes that begin one.
size_t Characters(const std::string& text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "é" takes two bytes and
  // counts as 1.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool BeyondCap(int64_t amount) {
  return amount > domain::entity::kMaxAmountFen || amount < -domain::entity::kMaxAmountFen;
}

}  // namespace

base::Error ApplyAccountInput(const dto::AccountInput& in, bool kind_required,
                              domain::entity::Account& account) {
  if (in.name) account.name = *in.name;
  if (in.kind) {
    const auto kind = domain::entity::ParseAccountKind(*in.kind);
    // The name may already have been replaced by now, so after an error the account must not be
    // stored.
    if (!kind) return ErrAccountKindInvalid();
    account.kind = *kind;
  } else if (kind_required) {
    return ErrAccountKindInvalid();
  }
  if (in.opening_balance) account.opening_balance = *in.opening_balance;
  if (in.sort_order) account.sort_order = *in.sort_order;
  if (in.archived) account.archived = *in.archived;
  // Judged after the new kind is applied, so leaving kCredit clears the stored credit fields in
  // the same call.
  const bool credit = account.kind == AccountKind::kCredit;
  for (auto [field, stored] : {std::pair{&in.credit_limit, &account.credit_limit},
                               std::pair{&in.statement_day, &account.statement_day},
                               std::pair{&in.due_day, &account.due_day}}) {
    // A value given for another kind is still written; CheckAccount then refuses it with
    // ErrAccountCreditOnly.
    if (field->given) {
      *stored = field->value;
    } else if (!credit) {
      stored->reset();
    }
  }
  return {};
}

base::Error CheckAccount(const domain::entity::Account& a) {
  if (a.name.empty() || Characters(a.name) > kMaxNameCharacters) return ErrAccountNameInvalid();
  if (a.kind != AccountKind::kCredit && (a.credit_limit || a.statement_day || a.due_day)) {
    return ErrAccountCreditOnly();
  }
  for (const auto& day : {a.statement_day, a.due_day}) {
    if (day && (*day < kFirstDay || *day > kLastDay)) return ErrAccountDayInvalid();
  }
  if (a.credit_limit && *a.credit_limit < 0) return ErrCreditLimitInvalid();
  // An absent limit counts as 0 and passes.
  if (BeyondCap(a.opening_balance) || BeyondCap(a.credit_limit.value_or(0))) {
    return ErrAmountTooLarge();
  }
  return {};
}

}  // namespace mavrel::application
