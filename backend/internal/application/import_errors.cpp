/*
 * Holds the errors an import is refused with, one function each. The error is built on the first
 * call and each later call returns a reference to that same object, so a caller may keep the
 * reference.
 */
#include "application/import_errors.hpp"

#include <string>

#include "application/import/import_file.hpp"

namespace mavrel::application {

const base::Error& ErrImportLayoutUnknown() {
  static const base::Error kErr = base::Error::New("无法识别文件的格式，请指定各列的含义");
  return kErr;
}

const base::Error& ErrImportRowUnreadable() {
  static const base::Error kErr = base::Error::New("导入文件中有无法读取的行");
  return kErr;
}

const base::Error& ErrImportTooManyColumns() {
  // The text is the import code's own constant, which keeps the wording in one place.
  static const base::Error kErr = base::Error::New(std::string(import::kTooManyColumns));
  return kErr;
}

const base::Error& ErrImportTypeMismatch() {
  static const base::Error kErr = base::Error::New("收入行和支出行只能记入同类型的分类");
  return kErr;
}

const base::Error& ErrImportRulesChanged() {
  static const base::Error kErr = base::Error::New("预览之后导入规则已有改动，请重新预览后再导入");
  return kErr;
}

const base::Error& ErrImportAccountArchived() {
  static const base::Error kErr = base::Error::New("已归档的账户不能再记账");
  return kErr;
}

}  // namespace mavrel::application
