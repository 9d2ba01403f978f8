/*
 * Turns the errors of the use cases into HTTP statuses, with one function per group of endpoints.
 * Each compares the error with known values through Is, so a wrapped error with a longer text
 * still finds its status. An error that no branch names falls through to 500, so a new refusal
 * must be added to the mapping of every endpoint that can return it.
 */
#include "interfaces/api/status_map.hpp"

#include "application/errors.hpp"
#include "application/statistics_app.hpp"

namespace mavrel::interfaces::api {

// A missing record and a missing reference differ here: ErrTxnNotFound gives 404, while
// ErrTxnCategoryNotFound and ErrTxnAccountNotFound give 400, because there the input names
// something that does not exist. The rows are tried from the top and the first match decides.
int StatusForSaveError(const base::Error& err) {
  using namespace application;
  struct Mapping {
    const base::Error& value;
    int status;
  };
  const Mapping table[] = {
      {ErrCategoryNotFound(), 404},    {ErrTxnNotFound(), 404},
      {ErrCategoryInUse(), 409},       {ErrCategoryExists(), 409},
      {ErrCategoryNameEmpty(), 400},   {ErrCategoryTypeInvalid(), 400},
      {ErrTxnTypeInvalid(), 400},      {ErrAmountInvalid(), 400},
      {ErrAmountTooLarge(), 400},      {ErrTxnCategoryNotFound(), 400},
      {ErrParentNotFound(), 400},      {ErrMergeIntoItself(), 400},
      {ErrMergeTypeDiffers(), 400},    {ErrMergeIntoOwnSub(), 400},
      {ErrMergeNameClash(), 409},      {ErrBatchSelection(), 400},
      {ErrBatchIdsEmpty(), 400},       {ErrBatchTooMany(), 400},
      {ErrBatchAction(), 400},         {ErrBatchNoCategory(), 400},
      {ErrBatchTypeMismatch(), 400},   {ErrAccountNameInvalid(), 400},
      {ErrAccountKindInvalid(), 400},  {ErrAccountCreditOnly(), 400},
      {ErrAccountDayInvalid(), 400},   {ErrCreditLimitInvalid(), 400},
      {ErrAccountExists(), 409},       {ErrAccountNotFound(), 404},
      {ErrTxnAccountNotFound(), 400},  {ErrAccountInUse(), 409},
      {ErrTransferSameAccount(), 400}, {ErrTransferNotFound(), 404},
      {ErrFeeInvalid(), 400},          {ErrRangeTooLarge(), 400},
      {ErrRangeReversed(), 400},
  };
  for (const Mapping& m : table) {
    if (err.Is(m.value)) return m.status;
  }
  return 500;
}

// Unlike the save mapping, this one also knows ErrCategoryHasChildren and answers it with 409,
// like a category in use.
int StatusForCategoryDeleteError(const base::Error& err) {
  if (err.Is(application::ErrCategoryNotFound())) return 404;
  if (err.Is(application::ErrCategoryInUse()) || err.Is(application::ErrCategoryHasChildren())) {
    return 409;
  }
  return 500;
}

int StatusForTransactionDeleteError(const base::Error& err) {
  return err.Is(application::ErrTxnNotFound()) ? 404 : 500;
}

int StatusForRecurringError(const base::Error& err) {
  using namespace application;
  if (err.Is(ErrRecurringRuleNotFound()) || err.Is(ErrOccurrenceNotFound())) return 404;
  if (err.Is(ErrOccurrenceDecided())) return 409;
  // Pointers, as an array cannot hold references. The last rows are the entry refusals, with the
  // same 400 they have in StatusForSaveError.
  const base::Error* refused[] = {
      &ErrRuleUnit(),           &ErrRuleEvery(),
      &ErrRuleStartDate(),      &ErrRuleEndDate(),
      &ErrRuleDateRange(),      &ErrRuleEndBeforeStart(),
      &ErrRuleCount(),          &ErrRuleMode(),
      &ErrRuleTime(),           &ErrRuleCategoryType(),
      &ErrTxnAccountNotFound(), &ErrUpcomingDays(),
      &ErrTxnTypeInvalid(),     &ErrAmountInvalid(),
      &ErrAmountTooLarge(),     &ErrTxnCategoryNotFound(),
  };
  for (const base::Error* value : refused) {
    if (err.Is(*value)) return 400;
  }
  return 500;
}

// An unknown category or account is a refused choice here, so it gives 400 and not 404. Changed
// rules give 409.
int StatusForImportError(const base::Error& err) {
  if (err.Is(application::ErrImportLayoutUnknown()) ||
      err.Is(application::ErrImportRowUnreadable()) ||
      err.Is(application::ErrImportTooManyColumns()) ||
      err.Is(application::ErrImportTypeMismatch()) ||
      err.Is(application::ErrTxnCategoryNotFound()) ||
      err.Is(application::ErrTxnAccountNotFound()) ||
      err.Is(application::ErrImportAccountArchived())) {
    return 400;
  }
  if (err.Is(application::ErrImportRulesChanged())) return 409;
  return 500;
}

int StatusForRuleError(const base::Error& err) {
  if (err.Is(application::ErrRuleInvalid()) || err.Is(application::ErrRuleIgnoreNotApplicable())) {
    return 400;
  }
  if (err.Is(application::ErrRuleNotFound())) return 404;
  return 500;
}

// ErrCategoryNotFound is 404 here, whereas a category of the income type is a refused input and
// gives 400.
int StatusForBudgetError(const base::Error& err) {
  using namespace application;
  if (err.Is(ErrCategoryNotFound()) || err.Is(ErrBudgetSettingNotFound())) return 404;
  const bool refused = err.Is(ErrBudgetMonthInvalid()) || err.Is(ErrBudgetAmountInvalid()) ||
                       err.Is(ErrBudgetRolloverInvalid()) || err.Is(ErrBudgetCategoryIncome());
  return refused ? 400 : 500;
}

// Both range errors also stand in the save table with 400; keep the two in step.
int StatusForMonthlyError(const base::Error& err) {
  const bool refused =
      err.Is(application::ErrRangeTooLarge()) || err.Is(application::ErrRangeReversed());
  return refused ? 400 : 500;
}

}  // namespace mavrel::interfaces::api
