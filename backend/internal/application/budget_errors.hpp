#pragma once

#include "base/error.hpp"

namespace mavrel::application {

// "月份格式必须为 YYYY-MM" (400): a month that is not four digits, a dash
// and 01..12.
const base::Error& ErrBudgetMonthInvalid();
// "预算金额必须在 0 到 100000000000 分(10 亿元)之间" (400), also when it is
// missing.
const base::Error& ErrBudgetAmountInvalid();
// "结转方式必须为 none/surplus/both" (400).
const base::Error& ErrBudgetRolloverInvalid();
// "只能为支出分类设置预算" (400): a budget set on an income category.
const base::Error& ErrBudgetCategoryIncome();
// "预算设置不存在"; callers wrap it as "预算设置不存在: <id>" (404).
const base::Error& ErrBudgetSettingNotFound();

}  // namespace mavrel::application
