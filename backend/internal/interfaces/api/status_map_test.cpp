/*
 * Checks that StatusForSaveError goes by which error value it is given, also through one or two
 * layers of wrapping, and not by the message.
 */
#include "interfaces/api/status_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/errors.hpp"

namespace mavrel::interfaces::api {
namespace {

using base::Error;

TEST(StatusForSaveError, ByIdentityNotText) {
  using namespace application;
  // Changes the text but keeps the wrapped value: ErrCategoryNotFound with ": 42" added must still
  // give 404, while a new error with a look-alike text must give 500.
  const auto wrap = [](const Error& e, std::string_view tail) {
    return Error::Wrap(e, e.Text() + std::string(tail));
  };
  const std::vector<std::pair<Error, int>> cases = {
      {wrap(ErrCategoryNotFound(), ": 42"), 404},
      {wrap(ErrTxnNotFound(), ": 7"), 404},
      {wrap(ErrCategoryInUse(), " (引用流水 3 条)"), 409},
      {ErrCategoryNameEmpty(), 400},
      {ErrCategoryTypeInvalid(), 400},
      {ErrTxnTypeInvalid(), 400},
      {ErrAmountInvalid(), 400},
      {ErrAmountTooLarge(), 400},
      {ErrTxnCategoryNotFound(), 400},
      {Error::Wrap(wrap(ErrTxnCategoryNotFound(), ": 9"), "outer"), 400},
      {Error::New("分类不存在"), 500},  // same text, another value
      {Error::New("disk I/O error"), 500},
  };
  for (const auto& [err, status] : cases) EXPECT_EQ(status, StatusForSaveError(err)) << err.Text();
}

}  // namespace
}  // namespace mavrel::interfaces::api
