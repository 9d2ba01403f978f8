/*
 * Checks ReadAll and ReadOptional against a small table in a temporary SQLite file. The fixture
 * opens the file and fills in four rows, and ReadName turns a row into a string or an error, so
 * that the tests can tell a refused row, a failed query and an absent row apart.
 */
#include "infrastructure/db/read_rows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using base::Result;
using testing::Status;
using testing::TempDir;

// Reads a row's name; refuses the name "bad".
Result<std::string> ReadName(RowScanner& row) {
  std::string name;
  if (base::Error err = row.Scan(name)) return base::Fail(err);
  if (name == "bad") return base::Fail(base::Error::New("bad name"));
  return name;
}

class ReadRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = Open((dir_.path() / "t.db").string());
    ASSERT_TRUE(store.has_value()) << store.error().Text();
    store_ = std::move(*store);
    // The ids run from 1 to 4 in this order: 3 holds the name ReadName refuses, 4 the NULL it
    // cannot scan.
    ASSERT_TRUE(db().Exec(ctx_,
                          "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                          "INSERT INTO t(name) VALUES('a'), ('b'), ('bad'), (NULL)"));
  }
  Database& db() { return store_->DB(); }

  // Declared before store_, so it is destroyed after the store.
  TempDir dir_;
  std::unique_ptr<Store> store_;
  Context ctx_;
};

TEST_F(ReadRowsTest, ReadAllGivesEveryRowInOrderOrTheFirstFailure) {
  // Descending ids make the result differ from insertion order.
  auto names =
      ReadAll(db().Query(ctx_, "SELECT name FROM t WHERE id<=2 ORDER BY id DESC"), ReadName);
  ASSERT_TRUE(names.has_value()) << names.error().Text();
  EXPECT_EQ((std::vector<std::string>{"b", "a"}), *names);

  // Rows 1 and 2 are read, then row 3 is refused, and its error replaces the values already
  // gathered.
  EXPECT_EQ("bad name",
            Status(ReadAll(db().Query(ctx_, "SELECT name FROM t ORDER BY id"), ReadName).error()));
  EXPECT_EQ("SQL logic error: no such column: nope (1)",
            Status(ReadAll(db().Query(ctx_, "SELECT nope FROM t"), ReadName).error()));
}

TEST_F(ReadRowsTest, ReadOptionalIsEmptyOnlyWhenNoRowWasFound) {
  auto found = ReadOptional(db().QueryRow(ctx_, "SELECT name FROM t WHERE id=1"), ReadName);
  ASSERT_TRUE(found.has_value()) << found.error().Text();
  EXPECT_EQ(std::optional<std::string>("a"), *found);

  auto none = ReadOptional(db().QueryRow(ctx_, "SELECT name FROM t WHERE id=9"), ReadName);
  // Two layers: the result holds a value, and the optional inside it is empty.
  ASSERT_TRUE(none.has_value()) << none.error().Text();
  EXPECT_FALSE(none->has_value());

  // A row that cannot be read is an error, not an absent row.
  auto null_name = ReadOptional(db().QueryRow(ctx_, "SELECT name FROM t WHERE id=4"), ReadName);
  ASSERT_FALSE(null_name.has_value());
  EXPECT_TRUE(null_name.error().Is(ErrScan()));
}

}  // namespace
}  // namespace mavrel::infrastructure::db
