/*
 * Defines the errors that budget rules are refused with. Each function builds its error once, on
 * the first call, and returns a reference to that same static object, so callers may hold the
 * reference for as long as the program runs normally.
 */
#include "application/budget_errors.hpp"

#include "domain/entity/money.hpp"

namespace mavrel::application {

// The amount's text spells out the cap.
static_assert(domain::entity::kMaxAmountFen == 100'000'000'000);

const base::Error& ErrBudgetMonthInvalid() {
  static const base::Error kErr = base::Error::New("月份格式必须为 YYYY-MM");
  return kErr;
}

const base::Error& ErrBudgetAmountInvalid() {
  // 100000000000 fen / 100 = 1000000000 yuan, the 10 亿 in the text.
  static const base::Error kErr =
      base::Error::New("预算金额必须在 0 到 100000000000 分(10 亿元)之间");
  return kErr;
}

const base::Error& ErrBudgetRolloverInvalid() {
  static const base::Error kErr = base::Error::New("结转方式必须为 none/surplus/both");
  return kErr;
}

const base::Error& ErrBudgetCategoryIncome() {
  static const base::Error kErr = base::Error::New("只能为支出分类设置预算");
  return kErr;
}

const base::Error& ErrBudgetSettingNotFound() {
  static const base::Error kErr = base::Error::New("预算设置不存在");
  return kErr;
}

}  // namespace mavrel::application
