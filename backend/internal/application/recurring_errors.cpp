/*
 * Builds the one shared set of recurring-rule errors that the header's accessors hand out by
 * reference. The initialiser is positional: the texts must stand in the member order of
 * RecurringErrors, because a swapped pair still compiles and gives callers the wrong message under
 * a valid name.
 */
#include "application/recurring_errors.hpp"

namespace mavrel::application {

const RecurringErrors& RecurringErrorCatalogue() {
  // Built once, thread-safe by the language's rule for local statics.
  static const RecurringErrors kErrors{
      base::Error::New("周期记账不存在"),
      base::Error::New("周期单位必须为 day、week、month 或 year"),
      base::Error::New("间隔必须为 1–366 之间的整数"),
      base::Error::New("开始日期必须为 YYYY-MM-DD 格式的有效日期"),
      base::Error::New("结束日期必须为 YYYY-MM-DD 格式的有效日期"),
      base::Error::New("日期必须在 1900 年到 2100 年之间"),
      base::Error::New("结束日期不能早于开始日期"),
      base::Error::New("次数必须为正整数"),
      base::Error::New("模式必须为 auto 或 confirm"),
      base::Error::New("时间必须为 HH:MM 格式"),
      base::Error::New("分类类型与记账类型不符"),
      base::Error::New("账户不存在"),
      base::Error::New("这一期没有待确认的记账"),
      base::Error::New("这一期已经确认或跳过，不能再次操作"),
      base::Error::New("days 必须在 1–400 之间"),
  };
  return kErrors;
}

}  // namespace mavrel::application
