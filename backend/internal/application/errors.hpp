#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.hpp"

namespace mavrel::application {

// The catalogue of the use cases' error values. Each is created once, on
// first use, and never changes; callers classify errors by identity (Is).
struct Errors {
  // Category use cases.
  base::Error category_name_empty;    // "分类名称不能为空" (400)
  base::Error category_type_invalid;  // "分类类型必须为 income/expense" (400)
  base::Error category_not_found;  // "分类不存在"; callers wrap it as "分类不存在: <id>" (404)
  // "分类下存在流水引用，禁止删除"; wrapped as "… (引用流水 <n> 条)" (409)
  base::Error category_in_use;
  base::Error category_exists;  // "分类已存在": same name, type and parent as another (409)
  // "分类下存在子分类，禁止删除"; wrapped as "… (子分类 <n> 个)" (409)
  base::Error category_has_children;
  base::Error parent_not_found;  // "父分类不存在"; wrapped as "父分类不存在: <id>" (400)
  // Transaction use cases.
  base::Error txn_type_invalid;  // "流水类型必须为 income/expense" (400)
  base::Error amount_invalid;    // "金额必须为正整数(分)" (400)
  // "金额不能超过 100000000000 分(10 亿元)" (400)
  base::Error amount_too_large;
  base::Error
      txn_category_not_found;  // "分类不存在" (400), a value distinct from category_not_found
  base::Error txn_not_found;  // "流水不存在"; callers wrap it as "流水不存在: <id>" (404)
  // Merging one category into another.
  base::Error merge_into_itself;   // "不能合并到自身" (400)
  base::Error merge_type_differs;  // "只能合并到同类型的分类" (400)
  base::Error merge_into_own_sub;  // "不能合并到自己的子分类" (400)
  // "合并后子分类重名"; wrapped as "合并后子分类重名: <name>" (409)
  base::Error merge_name_clash;
  // Batch changes of entries (400 each).
  base::Error batch_selection;    // "请在 ids 和 filter 中选定且只选定一种"
  base::Error batch_ids_empty;    // "ids 不能为空"
  base::Error batch_too_many;     // "一次最多处理 100000 条流水"
  base::Error batch_action;       // "操作必须为 set_category 或 delete"
  base::Error batch_no_category;  // "改分类时必须给出 category_id"
  // "流水的类型与目标分类不符"; wrapped as "有 <n> 条流水的类型与目标分类不符，未做任何修改"
  base::Error batch_type_mismatch;
  // Accounts.
  base::Error account_name_invalid;  // "账户名称不能为空，且不超过 64 个字符" (400)
  base::Error account_kind_invalid;  // "账户类型必须为 cash/bank/credit/ewallet/other" (400)
  base::Error account_credit_only;  // "只有信用账户可以设置额度、账单日和还款日" (400)
  base::Error account_day_invalid;    // "账单日和还款日必须在 1 到 28 之间" (400)
  base::Error credit_limit_invalid;   // "信用额度不能为负数" (400)
  base::Error account_exists;         // "账户已存在" (409)
  base::Error account_not_found;      // "账户不存在"; wrapped as "账户不存在: <id>" (404)
  base::Error txn_account_not_found;  // "账户不存在"; wrapped likewise, for a body (400)
  // "账户下存在流水或转账，无法删除"; wrapped as "… (引用 <n> 条)" (409)
  base::Error account_in_use;
  // Transfers.
  base::Error transfer_same_account;  // "转出和转入不能是同一个账户" (400)
  base::Error transfer_not_found;     // "转账不存在"; wrapped as "转账不存在: <id>" (404)
  base::Error fee_invalid;            // "手续费必须为非负整数(分)" (400)
};

// The one catalogue of the process.
const Errors& ErrorCatalogue();

inline const base::Error& ErrCategoryNameEmpty() { return ErrorCatalogue().category_name_empty; }
inline const base::Error& ErrCategoryTypeInvalid() {
  return ErrorCatalogue().category_type_invalid;
}
inline const base::Error& ErrCategoryNotFound() { return ErrorCatalogue().category_not_found; }
inline const base::Error& ErrCategoryInUse() { return ErrorCatalogue().category_in_use; }
inline const base::Error& ErrCategoryExists() { return ErrorCatalogue().category_exists; }
inline const base::Error& ErrCategoryHasChildren() {
  return ErrorCatalogue().category_has_children;
}
inline const base::Error& ErrParentNotFound() { return ErrorCatalogue().parent_not_found; }
inline const base::Error& ErrTxnTypeInvalid() { return ErrorCatalogue().txn_type_invalid; }
inline const base::Error& ErrAmountInvalid() { return ErrorCatalogue().amount_invalid; }
inline const base::Error& ErrAmountTooLarge() { return ErrorCatalogue().amount_too_large; }
inline const base::Error& ErrTxnCategoryNotFound() {
  return ErrorCatalogue().txn_category_not_found;
}
inline const base::Error& ErrTxnNotFound() { return ErrorCatalogue().txn_not_found; }
inline const base::Error& ErrMergeIntoItself() { return ErrorCatalogue().merge_into_itself; }
inline const base::Error& ErrMergeTypeDiffers() { return ErrorCatalogue().merge_type_differs; }
inline const base::Error& ErrMergeIntoOwnSub() { return ErrorCatalogue().merge_into_own_sub; }
inline const base::Error& ErrMergeNameClash() { return ErrorCatalogue().merge_name_clash; }
inline const base::Error& ErrBatchSelection() { return ErrorCatalogue().batch_selection; }
inline const base::Error& ErrBatchIdsEmpty() { return ErrorCatalogue().batch_ids_empty; }
inline const base::Error& ErrBatchTooMany() { return ErrorCatalogue().batch_too_many; }
inline const base::Error& ErrBatchAction() { return ErrorCatalogue().batch_action; }
inline const base::Error& ErrBatchNoCategory() { return ErrorCatalogue().batch_no_category; }
inline const base::Error& ErrBatchTypeMismatch() { return ErrorCatalogue().batch_type_mismatch; }
inline const base::Error& ErrAccountNameInvalid() { return ErrorCatalogue().account_name_invalid; }
inline const base::Error& ErrAccountKindInvalid() { return ErrorCatalogue().account_kind_invalid; }
inline const base::Error& ErrAccountCreditOnly() { return ErrorCatalogue().account_credit_only; }
inline const base::Error& ErrAccountDayInvalid() { return ErrorCatalogue().account_day_invalid; }
inline const base::Error& ErrCreditLimitInvalid() { return ErrorCatalogue().credit_limit_invalid; }
inline const base::Error& ErrAccountExists() { return ErrorCatalogue().account_exists; }
inline const base::Error& ErrAccountNotFound() { return ErrorCatalogue().account_not_found; }
inline const base::Error& ErrTxnAccountNotFound() { return ErrorCatalogue().txn_account_not_found; }
inline const base::Error& ErrAccountInUse() { return ErrorCatalogue().account_in_use; }
inline const base::Error& ErrTransferSameAccount() {
  return ErrorCatalogue().transfer_same_account;
}
inline const base::Error& ErrTransferNotFound() { return ErrorCatalogue().transfer_not_found; }
inline const base::Error& ErrFeeInvalid() { return ErrorCatalogue().fee_invalid; }

// `err` wrapped as "<its text>: <id>" or "<its text>: <name>": the refusal
// with the record it concerns, as the API answers it.
base::Error WithId(const base::Error& err, int64_t id);
base::Error WithName(const base::Error& err, std::string_view name);

}  // namespace mavrel::application
