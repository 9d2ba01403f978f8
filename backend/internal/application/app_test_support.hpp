/*
 * Gives each test a database of its own, since SetUp runs before every test, and lets it work
 * through the repositories or count rows directly.
 */
#pragma once

// A migrated temporary database with both repositories, for the use-case tests.

#include <memory>

#include "infrastructure/db/test_support.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace mavrel::application::testing {

class StorageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = infrastructure::db::testing::OpenMigrated(dir_);
    // Stops here when opening failed, before store_ is dereferenced below.
    ASSERT_TRUE(store_);
    cats_ = std::make_unique<infrastructure::repository::CategoryRepo>(store_->DB());
    txns_ = std::make_unique<infrastructure::repository::TransactionRepo>(store_->DB());
  }

  int64_t Count(const char* table) {
    int64_t n = -1;
    // The table name is pasted into the SQL, so pass fixed names only.
    EXPECT_FALSE(store_->DB().QueryRow(ctx_, std::string("SELECT COUNT(*) FROM ") + table).Scan(n));
    return n;
  }

  // Members are destroyed in reverse order: the repositories go before the store they use, and the
  // store before its folder.
  infrastructure::db::testing::TempDir dir_;
  std::unique_ptr<infrastructure::db::Store> store_;
  std::unique_ptr<infrastructure::repository::CategoryRepo> cats_;
  std::unique_ptr<infrastructure::repository::TransactionRepo> txns_;
  domain::Context ctx_;
};

}  // namespace mavrel::application::testing
