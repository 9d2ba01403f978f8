#pragma once

#include "application/dto/account_input.hpp"
#include "base/error.hpp"
#include "domain/entity/account.hpp"

namespace mavrel::application {

// Writes the fields `in` gives into `account`; a kind that is not credit
// drops the credit fields `in` leaves out. ErrAccountKindInvalid for an
// unknown kind (or none when `kind_required`).
base::Error ApplyAccountInput(const dto::AccountInput& in, bool kind_required,
                              domain::entity::Account& account);
// Why the account cannot be stored; no error when it can.
base::Error CheckAccount(const domain::entity::Account& account);

}  // namespace mavrel::application
