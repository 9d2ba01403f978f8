/*
 * Opens real database files in temporary directories and checks what Open promises: how it reads
 * the path, which settings a connection ends up with, and how a failure is worded. Settings are
 * read back through the database's own queries, so the tests see what callers would get.
 */
#include "infrastructure/db/store.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using testing::Status;
using testing::TempDir;

TEST(OpenTest, TakesThePathAsAPlainFileName) {
  TempDir tmp;
  // Read as a URI, "#" would begin a fragment, "%41" would decode to "A" and "?" would begin the
  // query. The three paths would then lead to "a", "xAy" and "q", the names checked at the end.
  for (const char* name : {"a#b", "x%41y", "q?mode=ro"}) {
    const std::filesystem::path dir = tmp.path() / name;
    std::filesystem::create_directory(dir);
    auto store = Open((dir / "mavrel.db").string());
    ASSERT_TRUE(store.has_value()) << name << ": " << store.error().Text();
    ASSERT_TRUE((*store)->DB().Exec(Context(), "CREATE TABLE t (x)"));
    EXPECT_EQ("OK", Status((*store)->Close()));
    EXPECT_TRUE(std::filesystem::exists(dir / "mavrel.db")) << name;
  }
  // Nothing was created under a name SQLite would have read out of a URI.
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "a"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "xAy"));
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "q"));
}

TEST(OpenTest, ARelativeNameStartingWithFileIsNoURI) {
  TempDir tmp;
  const std::filesystem::path cwd = std::filesystem::current_path();
  // The name has to be relative to begin with "file:", so the test moves into the temporary
  // directory. It moves back before the first ASSERT, which could leave the test early.
  std::filesystem::current_path(tmp.path());
  auto store = Open("file:m#x.db?mode=ro");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(store.has_value()) << store.error().Text();
  ASSERT_TRUE((*store)->DB().Exec(Context(), "CREATE TABLE t (x)"));  // not read-only
  EXPECT_EQ("OK", Status((*store)->Close()));
  EXPECT_TRUE(std::filesystem::exists(tmp.path() / "file:m#x.db?mode=ro"));
}

TEST(OpenTest, AppliesTheConnectionSettings) {
  TempDir tmp;
  auto store = Open((tmp.path() / "mavrel.db").string());
  ASSERT_TRUE(store.has_value()) << store.error().Text();
  Database& db = (*store)->DB();
  int64_t timeout = 0;
  int64_t foreign_keys = 0;
  std::string journal;
  int64_t synchronous = 0;
  int64_t mmap_size = 0;
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "pragma synchronous").Scan(synchronous)));
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "pragma mmap_size").Scan(mmap_size)));
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "pragma busy_timeout").Scan(timeout)));
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "pragma foreign_keys").Scan(foreign_keys)));
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), "pragma journal_mode").Scan(journal)));
  EXPECT_EQ(5000, timeout);
  EXPECT_EQ(1, foreign_keys);
  EXPECT_EQ("wal", journal);
  EXPECT_EQ(2, synchronous);      // FULL
  EXPECT_EQ(1 << 30, mmap_size);  // read on a reader
  // Extended result codes are on: a constraint names its exact cause.
  ASSERT_TRUE(db.Exec(Context(), "CREATE TABLE u (x UNIQUE); INSERT INTO u VALUES (1)"));
  // 2067 is 19 + 8 * 256: the general constraint code with the UNIQUE cause in the higher bits.
  // Without extended codes the text would end in (19).
  EXPECT_EQ("constraint failed: UNIQUE constraint failed: u.x (2067)",
            Status(db.Exec(Context(), "INSERT INTO u VALUES (1)").error()));
}

TEST(OpenTest, FailureToOpenIsAPingError) {
  TempDir tmp;
  // SQLite creates a missing file but not a missing directory. It still hands back a handle, so
  // the failure carries the "ping sqlite" prefix and not "open sqlite".
  auto store = Open((tmp.path() / "missing" / "mavrel.db").string());
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ("ping sqlite: unable to open database file (14)", store.error().Text());
  // One Unwrap removes the prefix and reaches the SQLite error itself.
  EXPECT_EQ("unable to open database file (14)", store.error().Unwrap().Text());
}

}  // namespace
}  // namespace mavrel::infrastructure::db
