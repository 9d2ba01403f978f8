#pragma once

#include "domain/error.hpp"

namespace mavrel::application {

// The catalogue of the use cases' error values. Each is created once, on
// first use, and never changes; callers classify errors by identity (Is).
struct Errors {
  // Category use cases.
  domain::Error CategoryNameEmpty;    // "分类名称不能为空" (400)
  domain::Error CategoryTypeInvalid;  // "分类类型必须为 income/expense" (400)
  domain::Error CategoryNotFound;     // "分类不存在", wrapped "%w: %d" (404)
  domain::Error
      CategoryInUse;  // "分类下存在流水引用，禁止删除", wrapped "%w (引用流水 %d 条)" (409)
  // Transaction use cases.
  domain::Error TxnTypeInvalid;       // "流水类型必须为 income/expense" (400)
  domain::Error AmountInvalid;        // "金额必须为正整数(分)" (400)
  domain::Error TxnCategoryNotFound;  // "分类不存在" (400), a value distinct from CategoryNotFound
  domain::Error TxnNotFound;          // "流水不存在", wrapped "%w: %d" (404)
};

// The one catalogue of the process.
const Errors& Err();

inline const domain::Error& ErrCategoryNameEmpty() { return Err().CategoryNameEmpty; }
inline const domain::Error& ErrCategoryTypeInvalid() { return Err().CategoryTypeInvalid; }
inline const domain::Error& ErrCategoryNotFound() { return Err().CategoryNotFound; }
inline const domain::Error& ErrCategoryInUse() { return Err().CategoryInUse; }
inline const domain::Error& ErrTxnTypeInvalid() { return Err().TxnTypeInvalid; }
inline const domain::Error& ErrAmountInvalid() { return Err().AmountInvalid; }
inline const domain::Error& ErrTxnCategoryNotFound() { return Err().TxnCategoryNotFound; }
inline const domain::Error& ErrTxnNotFound() { return Err().TxnNotFound; }

}  // namespace mavrel::application
