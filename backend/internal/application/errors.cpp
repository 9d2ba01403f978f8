#include "application/errors.hpp"

#include <fmt/format.h>

#include "application/dto/transaction_batch.hpp"
#include "domain/entity/money.hpp"

namespace mavrel::application {

// The texts below spell out these figures: literals, so that the catalogue
// is built without temporaries.
static_assert(domain::entity::kMaxAmountFen == 100'000'000'000);
static_assert(dto::kMaxBatchIds == 100'000);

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
      base::Error::New("金额不能超过 100000000000 分(10 亿元)"),
      base::Error::New("分类不存在"),
      base::Error::New("流水不存在"),
      base::Error::New("不能合并到自身"),
      base::Error::New("只能合并到同类型的分类"),
      base::Error::New("不能合并到自己的子分类"),
      base::Error::New("合并后子分类重名"),
      base::Error::New("请在 ids 和 filter 中选定且只选定一种"),
      base::Error::New("ids 不能为空"),
      base::Error::New("一次最多处理 100000 条流水"),
      base::Error::New("操作必须为 set_category 或 delete"),
      base::Error::New("改分类时必须给出 category_id"),
      base::Error::New("流水的类型与目标分类不符"),
      base::Error::New("账户名称不能为空，且不超过 64 个字符"),
      base::Error::New("账户类型必须为 cash/bank/credit/ewallet/other"),
      base::Error::New("只有信用账户可以设置额度、账单日和还款日"),
      base::Error::New("账单日和还款日必须在 1 到 28 之间"),
      base::Error::New("信用额度不能为负数"),
      base::Error::New("账户已存在"),
      base::Error::New("账户不存在"),
      base::Error::New("账户不存在"),
      base::Error::New("账户下存在流水或转账，无法删除"),
      base::Error::New("转出和转入不能是同一个账户"),
      base::Error::New("转账不存在"),
      base::Error::New("手续费必须为非负整数(分)"),
  };
  return kErrors;
}

base::Error WithId(const base::Error& err, int64_t id) {
  return base::Error::Wrap(err, fmt::format("{}: {}", err.Text(), id));
}

base::Error WithName(const base::Error& err, std::string_view name) {
  return base::Error::Wrap(err, fmt::format("{}: {}", err.Text(), name));
}

}  // namespace mavrel::application
