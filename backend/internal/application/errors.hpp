#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.hpp"

namespace mavrel::application {

// The catalogue of the use cases' error values, by area; 400 unless a
// status is given. Each is created on first use and never changes
// (thread-safe by the language's rule for local statics); callers classify
// errors by identity (Is), so two values of one text stay apart.

// Category use cases.

inline const base::Error& ErrCategoryNameEmpty() {
  static const base::Error kErr = base::Error::New("分类名称不能为空");
  return kErr;
}
inline const base::Error& ErrCategoryTypeInvalid() {
  static const base::Error kErr = base::Error::New("分类类型必须为 income/expense");
  return kErr;
}
// Callers wrap it as "分类不存在: <id>" (404).
inline const base::Error& ErrCategoryNotFound() {
  static const base::Error kErr = base::Error::New("分类不存在");
  return kErr;
}
// Wrapped as "… (引用流水 <n> 条)" (409).
inline const base::Error& ErrCategoryInUse() {
  static const base::Error kErr = base::Error::New("分类下存在流水引用，禁止删除");
  return kErr;
}
// The same name, type and parent as another (409).
inline const base::Error& ErrCategoryExists() {
  static const base::Error kErr = base::Error::New("分类已存在");
  return kErr;
}
// Wrapped as "… (子分类 <n> 个)" (409).
inline const base::Error& ErrCategoryHasChildren() {
  static const base::Error kErr = base::Error::New("分类下存在子分类，禁止删除");
  return kErr;
}
// Wrapped as "父分类不存在: <id>".
inline const base::Error& ErrParentNotFound() {
  static const base::Error kErr = base::Error::New("父分类不存在");
  return kErr;
}

// Transaction use cases.

inline const base::Error& ErrTxnTypeInvalid() {
  static const base::Error kErr = base::Error::New("流水类型必须为 income/expense");
  return kErr;
}
inline const base::Error& ErrAmountInvalid() {
  static const base::Error kErr = base::Error::New("金额必须为正整数(分)");
  return kErr;
}
inline const base::Error& ErrAmountTooLarge() {
  static const base::Error kErr = base::Error::New("金额不能超过 100000000000 分(10 亿元)");
  return kErr;
}
// A value distinct from ErrCategoryNotFound, of the same text.
inline const base::Error& ErrTxnCategoryNotFound() {
  static const base::Error kErr = base::Error::New("分类不存在");
  return kErr;
}
// Callers wrap it as "流水不存在: <id>" (404).
inline const base::Error& ErrTxnNotFound() {
  static const base::Error kErr = base::Error::New("流水不存在");
  return kErr;
}

// Merging one category into another.

inline const base::Error& ErrMergeIntoItself() {
  static const base::Error kErr = base::Error::New("不能合并到自身");
  return kErr;
}
inline const base::Error& ErrMergeTypeDiffers() {
  static const base::Error kErr = base::Error::New("只能合并到同类型的分类");
  return kErr;
}
inline const base::Error& ErrMergeIntoOwnSub() {
  static const base::Error kErr = base::Error::New("不能合并到自己的子分类");
  return kErr;
}
// Wrapped as "合并后子分类重名: <name>" (409).
inline const base::Error& ErrMergeNameClash() {
  static const base::Error kErr = base::Error::New("合并后子分类重名");
  return kErr;
}

// Batch changes of entries.

inline const base::Error& ErrBatchSelection() {
  static const base::Error kErr = base::Error::New("请在 ids 和 filter 中选定且只选定一种");
  return kErr;
}
inline const base::Error& ErrBatchIdsEmpty() {
  static const base::Error kErr = base::Error::New("ids 不能为空");
  return kErr;
}
inline const base::Error& ErrBatchTooMany() {
  static const base::Error kErr = base::Error::New("一次最多处理 100000 条流水");
  return kErr;
}
inline const base::Error& ErrBatchAction() {
  static const base::Error kErr = base::Error::New("操作必须为 set_category 或 delete");
  return kErr;
}
inline const base::Error& ErrBatchNoCategory() {
  static const base::Error kErr = base::Error::New("改分类时必须给出 category_id");
  return kErr;
}
// Wrapped as "有 <n> 条流水的类型与目标分类不符，未做任何修改".
inline const base::Error& ErrBatchTypeMismatch() {
  static const base::Error kErr = base::Error::New("流水的类型与目标分类不符");
  return kErr;
}

// Accounts.

inline const base::Error& ErrAccountNameInvalid() {
  static const base::Error kErr = base::Error::New("账户名称不能为空，且不超过 64 个字符");
  return kErr;
}
inline const base::Error& ErrAccountKindInvalid() {
  static const base::Error kErr = base::Error::New("账户类型必须为 cash/bank/credit/ewallet/other");
  return kErr;
}
inline const base::Error& ErrAccountCreditOnly() {
  static const base::Error kErr = base::Error::New("只有信用账户可以设置额度、账单日和还款日");
  return kErr;
}
inline const base::Error& ErrAccountDayInvalid() {
  static const base::Error kErr = base::Error::New("账单日和还款日必须在 1 到 28 之间");
  return kErr;
}
inline const base::Error& ErrCreditLimitInvalid() {
  static const base::Error kErr = base::Error::New("信用额度不能为负数");
  return kErr;
}
// 409.
inline const base::Error& ErrAccountExists() {
  static const base::Error kErr = base::Error::New("账户已存在");
  return kErr;
}
// Wrapped as "账户不存在: <id>" (404).
inline const base::Error& ErrAccountNotFound() {
  static const base::Error kErr = base::Error::New("账户不存在");
  return kErr;
}
// Wrapped likewise, for an account named in a body: a value distinct from
// ErrAccountNotFound.
inline const base::Error& ErrTxnAccountNotFound() {
  static const base::Error kErr = base::Error::New("账户不存在");
  return kErr;
}
// Wrapped as "… (引用 <n> 条)" (409).
inline const base::Error& ErrAccountInUse() {
  static const base::Error kErr = base::Error::New("账户下存在流水或转账，无法删除");
  return kErr;
}

// Transfers.

inline const base::Error& ErrTransferSameAccount() {
  static const base::Error kErr = base::Error::New("转出和转入不能是同一个账户");
  return kErr;
}
// Wrapped as "转账不存在: <id>" (404).
inline const base::Error& ErrTransferNotFound() {
  static const base::Error kErr = base::Error::New("转账不存在");
  return kErr;
}
inline const base::Error& ErrFeeInvalid() {
  static const base::Error kErr = base::Error::New("手续费必须为非负整数(分)");
  return kErr;
}

// Budgets.

// A month that is not four digits, a dash and 01..12.
inline const base::Error& ErrBudgetMonthInvalid() {
  static const base::Error kErr = base::Error::New("月份格式必须为 YYYY-MM");
  return kErr;
}
// Also when the amount is missing.
inline const base::Error& ErrBudgetAmountInvalid() {
  static const base::Error kErr =
      base::Error::New("预算金额必须在 0 到 100000000000 分(10 亿元)之间");
  return kErr;
}
inline const base::Error& ErrBudgetRolloverInvalid() {
  static const base::Error kErr = base::Error::New("结转方式必须为 none/surplus/both");
  return kErr;
}
// A budget set on an income category.
inline const base::Error& ErrBudgetCategoryIncome() {
  static const base::Error kErr = base::Error::New("只能为支出分类设置预算");
  return kErr;
}
// Callers wrap it as "预算设置不存在: <id>" (404).
inline const base::Error& ErrBudgetSettingNotFound() {
  static const base::Error kErr = base::Error::New("预算设置不存在");
  return kErr;
}

// Imports.

// An import of a table of no known layout without the roles of its columns.
inline const base::Error& ErrImportLayoutUnknown() {
  static const base::Error kErr = base::Error::New("无法识别文件的格式，请指定各列的含义");
  return kErr;
}
// Wrapped as "第 N 行: <reason>" for the first such row.
inline const base::Error& ErrImportRowUnreadable() {
  static const base::Error kErr = base::Error::New("导入文件中有无法读取的行");
  return kErr;
}
// A header of more cells than an import reads.
inline const base::Error& ErrImportTooManyColumns() {
  static const base::Error kErr = base::Error::New("列数过多（最多 200 列）");
  return kErr;
}
// Wrapped as "「<name>」的收入行不能记入支出分类「<our name>」" or its mirror:
// a mapping that books a row of the file under a category of the other type.
inline const base::Error& ErrImportTypeMismatch() {
  static const base::Error kErr = base::Error::New("收入行和支出行只能记入同类型的分类");
  return kErr;
}
// An import whose preview used another version of the rules (409).
inline const base::Error& ErrImportRulesChanged() {
  static const base::Error kErr = base::Error::New("预览之后导入规则已有改动，请重新预览后再导入");
  return kErr;
}
// Wrapped as "已归档的账户不能再记账: <id>": an import that maps a payment
// text to an archived account.
inline const base::Error& ErrImportAccountArchived() {
  static const base::Error kErr = base::Error::New("已归档的账户不能再记账");
  return kErr;
}

// Import rules.

// Wrapped with what is wrong: an empty text, an unknown field,
// operator, type or layout, an amount range upside down, an unknown category
// or account, or a rule that does nothing.
inline const base::Error& ErrRuleInvalid() {
  static const base::Error kErr = base::Error::New("规则不合法");
  return kErr;
}
// Wrapped as "规则不存在: <id>" (404).
inline const base::Error& ErrRuleNotFound() {
  static const base::Error kErr = base::Error::New("规则不存在");
  return kErr;
}
// An ignore rule applied to stored entries.
inline const base::Error& ErrRuleIgnoreNotApplicable() {
  static const base::Error kErr = base::Error::New("「忽略」规则只在导入时生效");
  return kErr;
}

// Recurring rules; they also use the entries' own errors for type, amount
// and category.

// Wrapped as "周期记账不存在: <id>" (404).
inline const base::Error& ErrRecurringRuleNotFound() {
  static const base::Error kErr = base::Error::New("周期记账不存在");
  return kErr;
}
inline const base::Error& ErrRuleUnit() {
  static const base::Error kErr = base::Error::New("周期单位必须为 day、week、month 或 year");
  return kErr;
}
inline const base::Error& ErrRuleEvery() {
  static const base::Error kErr = base::Error::New("间隔必须为 1–366 之间的整数");
  return kErr;
}
inline const base::Error& ErrRuleStartDate() {
  static const base::Error kErr = base::Error::New("开始日期必须为 YYYY-MM-DD 格式的有效日期");
  return kErr;
}
inline const base::Error& ErrRuleEndDate() {
  static const base::Error kErr = base::Error::New("结束日期必须为 YYYY-MM-DD 格式的有效日期");
  return kErr;
}
inline const base::Error& ErrRuleDateRange() {
  static const base::Error kErr = base::Error::New("日期必须在 1900 年到 2100 年之间");
  return kErr;
}
inline const base::Error& ErrRuleEndBeforeStart() {
  static const base::Error kErr = base::Error::New("结束日期不能早于开始日期");
  return kErr;
}
inline const base::Error& ErrRuleCount() {
  static const base::Error kErr = base::Error::New("次数必须为正整数");
  return kErr;
}
inline const base::Error& ErrRuleMode() {
  static const base::Error kErr = base::Error::New("模式必须为 auto 或 confirm");
  return kErr;
}
inline const base::Error& ErrRuleTime() {
  static const base::Error kErr = base::Error::New("时间必须为 HH:MM 格式");
  return kErr;
}
inline const base::Error& ErrRuleCategoryType() {
  static const base::Error kErr = base::Error::New("分类类型与记账类型不符");
  return kErr;
}
// Wrapped as "…: <rule_id> <date>" (404).
inline const base::Error& ErrOccurrenceNotFound() {
  static const base::Error kErr = base::Error::New("这一期没有待确认的记账");
  return kErr;
}
// 409.
inline const base::Error& ErrOccurrenceDecided() {
  static const base::Error kErr = base::Error::New("这一期已经确认或跳过，不能再次操作");
  return kErr;
}
inline const base::Error& ErrUpcomingDays() {
  static const base::Error kErr = base::Error::New("days 必须在 1–400 之间");
  return kErr;
}

// `err` wrapped as "<its text>: <id>" or "<its text>: <name>": the refusal
// with the record it concerns, as the API answers it.
base::Error WithId(const base::Error& err, int64_t id);
base::Error WithName(const base::Error& err, std::string_view name);

}  // namespace mavrel::application
