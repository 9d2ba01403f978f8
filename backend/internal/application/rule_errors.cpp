/*
 * Each error is a function-local static, built at the first call and returned by reference, so
 * repeated calls to one function yield the same object.
 */
#include "application/rule_errors.hpp"

#include <fmt/format.h>

namespace mavrel::application {

const base::Error& ErrRuleInvalid() {
  static const base::Error kErr = base::Error::New("规则不合法");
  return kErr;
}

const base::Error& ErrRuleNotFound() {
  static const base::Error kErr = base::Error::New("规则不存在");
  return kErr;
}

const base::Error& ErrRuleIgnoreNotApplicable() {
  static const base::Error kErr = base::Error::New("「忽略」规则只在导入时生效");
  return kErr;
}

}  // namespace mavrel::application
