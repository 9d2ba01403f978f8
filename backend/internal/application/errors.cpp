#include "application/errors.hpp"

#include <fmt/format.h>

#include "domain/entity/money.hpp"

namespace mavrel::application {

const Errors& ErrorCatalogue() {
  // Built once, thread-safe by the language's rule for local statics.
  static const Errors kErrors{
      base::Error::New("分类名称不能为空"),
      base::Error::New("分类类型必须为 income/expense"),
      base::Error::New("分类不存在"),
      base::Error::New("分类下存在流水引用，禁止删除"),
      base::Error::New("分类已存在"),
      base::Error::New("分类下存在子分类，禁止删除"),
      base::Error::New("父分类不存在"),
      base::Error::New("流水类型必须为 income/expense"),
      base::Error::New("金额必须为正整数(分)"),
      base::Error::New(fmt::format("金额不能超过 {} 分(10 亿元)", domain::entity::kMaxAmountFen)),
      base::Error::New("分类不存在"),
      base::Error::New("流水不存在"),
  };
  return kErrors;
}

}  // namespace mavrel::application
