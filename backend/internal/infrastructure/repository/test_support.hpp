#pragma once

// Shared by the tests that run over real storage: a migrated temporary
// database with both repositories.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "domain/entity/time.hpp"
#include "infrastructure/clock/system_clock.hpp"
#include "infrastructure/db/test_support.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"
#include "infrastructure/repository/transactions_impl.hpp"

namespace mavrel::infrastructure::repository::testing {

// The time an RFC 3339 text names; the text must be valid.
inline domain::entity::Time At(std::string_view text) {
  return domain::entity::ParseRfc3339(text).value();
}

class RepositoryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = db::testing::OpenMigrated(dir_);
    ASSERT_TRUE(store_);
    cats_ = std::make_unique<CategoryRepo>(store_->DB());
    txns_ = std::make_unique<TransactionRepo>(store_->DB());
    writes_ = std::make_unique<WriteTransactionImpl>(store_->DB());
  }

  // The number of rows in `table`.
  int64_t Count(const char* table) {
    int64_t n = -1;
    EXPECT_FALSE(store_->DB().QueryRow(ctx_, std::string("SELECT COUNT(*) FROM ") + table).Scan(n));
    return n;
  }

  base::Context ctx_;
  const clock::SystemClock clock_{};
  db::testing::TempDir dir_;
  std::unique_ptr<db::Store> store_;
  std::unique_ptr<CategoryRepo> cats_;
  std::unique_ptr<TransactionRepo> txns_;
  std::unique_ptr<WriteTransactionImpl> writes_;
};

}  // namespace mavrel::infrastructure::repository::testing
