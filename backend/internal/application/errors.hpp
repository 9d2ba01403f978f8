#pragma once

#include "base/error.hpp"

namespace mavrel::application {

// The catalogue of the use cases' error values. Each is created once, on
// first use, and never changes; callers classify errors by identity (Is).
struct Errors {
  // Category use cases.
  base::Error CategoryNameEmpty;    // "分类名称不能为空" (400)
  base::Error CategoryTypeInvalid;  // "分类类型必须为 income/expense" (400)
  base::Error CategoryNotFound;     // "分类不存在", wrapped "%w: %d" (404)
  base::Error CategoryInUse;  // "分类下存在流水引用，禁止删除", wrapped "%w (引用流水 %d 条)" (409)
  // Transaction use cases.
  base::Error TxnTypeInvalid;       // "流水类型必须为 income/expense" (400)
  base::Error AmountInvalid;        // "金额必须为正整数(分)" (400)
  base::Error TxnCategoryNotFound;  // "分类不存在" (400), a value distinct from CategoryNotFound
  base::Error TxnNotFound;          // "流水不存在", wrapped "%w: %d" (404)
};

// The one catalogue of the process.
const Errors& Err();

inline const base::Error& ErrCategoryNameEmpty() { return Err().CategoryNameEmpty; }
inline const base::Error& ErrCategoryTypeInvalid() { return Err().CategoryTypeInvalid; }
inline const base::Error& ErrCategoryNotFound() { return Err().CategoryNotFound; }
inline const base::Error& ErrCategoryInUse() { return Err().CategoryInUse; }
inline const base::Error& ErrTxnTypeInvalid() { return Err().TxnTypeInvalid; }
inline const base::Error& ErrAmountInvalid() { return Err().AmountInvalid; }
inline const base::Error& ErrTxnCategoryNotFound() { return Err().TxnCategoryNotFound; }
inline const base::Error& ErrTxnNotFound() { return Err().TxnNotFound; }

}  // namespace mavrel::application
