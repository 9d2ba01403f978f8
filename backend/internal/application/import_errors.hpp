#pragma once

#include "base/error.hpp"

namespace mavrel::application {

// "无法识别文件的格式，请指定各列的含义" (400): an import of a table of no
// known layout without the roles of its columns.
const base::Error& ErrImportLayoutUnknown();
// "导入文件中有无法读取的行" (400), wrapped as "第 N 行: <reason>" for the
// first such row.
const base::Error& ErrImportRowUnreadable();
// "列数过多（最多 200 列）" (400): a header of more cells than an import reads.
const base::Error& ErrImportTooManyColumns();
// "收入行和支出行只能记入同类型的分类" (400), wrapped as "「<name>」的收入行不能记入
// 支出分类「<our name>」" or its mirror: a mapping that books a row of the
// file under a category of the other type.
const base::Error& ErrImportTypeMismatch();
// "预览之后导入规则已有改动，请重新预览后再导入" (409): an import whose preview
// used another version of the rules.
const base::Error& ErrImportRulesChanged();

// "已归档的账户不能再记账" (400), wrapped as "已归档的账户不能再记账: <id>": an
// import that maps a payment text to an archived account.
const base::Error& ErrImportAccountArchived();

}  // namespace mavrel::application
