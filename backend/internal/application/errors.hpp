#pragma once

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

}  // namespace mavrel::application
