#pragma once

#include <cstdint>
#include <optional>

#include "base/error.hpp"

namespace mavrel::application {

// "规则不合法" (400), wrapped with what is wrong: an empty text, an unknown
// field, operator, type or layout, an amount range upside down, an unknown
// category or account, or a rule that does nothing.
const base::Error& ErrRuleInvalid();
// "规则不存在" (404), wrapped as "规则不存在: <id>".
const base::Error& ErrRuleNotFound();
// "「忽略」规则只在导入时生效" (400): an ignore rule applied to stored entries.
const base::Error& ErrRuleIgnoreNotApplicable();

}  // namespace mavrel::application
