#pragma once

#include "base/error.hpp"

namespace mavrel::application {

// The error values of the recurring rules' use cases (each created once;
// callers classify by identity). The rules also use the entries' own
// errors for type, amount and category.
struct RecurringErrors {
  base::Error rule_not_found;  // "周期记账不存在"; wrapped as "周期记账不存在: <id>" (404)
  base::Error unit_invalid;        // "周期单位必须为 day、week、month 或 year" (400)
  base::Error every_invalid;       // "间隔必须为 1–366 之间的整数" (400)
  base::Error start_date_invalid;  // "开始日期必须为 YYYY-MM-DD 格式的有效日期" (400)
  base::Error end_date_invalid;    // "结束日期必须为 YYYY-MM-DD 格式的有效日期" (400)
  base::Error date_out_of_range;   // "日期必须在 1900 年到 2100 年之间" (400)
  base::Error end_before_start;    // "结束日期不能早于开始日期" (400)
  base::Error count_invalid;       // "次数必须为正整数" (400)
  base::Error mode_invalid;        // "模式必须为 auto 或 confirm" (400)
  base::Error time_invalid;        // "时间必须为 HH:MM 格式" (400)
  base::Error category_type;       // "分类类型与记账类型不符" (400)
  base::Error account_not_found;   // "账户不存在"; wrapped as "账户不存在: <id>" (400)
  // "这一期没有待确认的记账"; wrapped as "…: <rule_id> <date>" (404)
  base::Error occurrence_not_found;
  base::Error occurrence_decided;  // "这一期已经确认或跳过，不能再次操作" (409)
  base::Error days_invalid;        // "days 必须在 1–400 之间" (400)
};

const RecurringErrors& RecurringErrorCatalogue();

inline const base::Error& ErrRuleNotFound() { return RecurringErrorCatalogue().rule_not_found; }
inline const base::Error& ErrRuleUnit() { return RecurringErrorCatalogue().unit_invalid; }
inline const base::Error& ErrRuleEvery() { return RecurringErrorCatalogue().every_invalid; }
inline const base::Error& ErrRuleStartDate() {
  return RecurringErrorCatalogue().start_date_invalid;
}
inline const base::Error& ErrRuleEndDate() { return RecurringErrorCatalogue().end_date_invalid; }
inline const base::Error& ErrRuleDateRange() { return RecurringErrorCatalogue().date_out_of_range; }
inline const base::Error& ErrRuleEndBeforeStart() {
  return RecurringErrorCatalogue().end_before_start;
}
inline const base::Error& ErrRuleCount() { return RecurringErrorCatalogue().count_invalid; }
inline const base::Error& ErrRuleMode() { return RecurringErrorCatalogue().mode_invalid; }
inline const base::Error& ErrRuleTime() { return RecurringErrorCatalogue().time_invalid; }
inline const base::Error& ErrRuleCategoryType() { return RecurringErrorCatalogue().category_type; }
inline const base::Error& ErrAccountNotFound() {
  return RecurringErrorCatalogue().account_not_found;
}
inline const base::Error& ErrOccurrenceNotFound() {
  return RecurringErrorCatalogue().occurrence_not_found;
}
inline const base::Error& ErrOccurrenceDecided() {
  return RecurringErrorCatalogue().occurrence_decided;
}
inline const base::Error& ErrUpcomingDays() { return RecurringErrorCatalogue().days_invalid; }

}  // namespace mavrel::application
