#pragma once

// Helpers shared by the storage tests: a temporary directory and a migrated
// database file inside it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/store.hpp"

namespace mavrel::infrastructure::db::testing {

// A fresh directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mavrel-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Opens `dir`/mavrel.db and runs the schema; fails the test otherwise.
inline std::unique_ptr<Store> OpenMigrated(const TempDir& dir) {
  auto store = Open((dir.path() / "mavrel.db").string());
  EXPECT_TRUE(store.has_value()) << (store ? "" : store.error().Text());
  if (!store) return nullptr;
  const base::Error err = Migrate((*store)->DB());
  EXPECT_FALSE(err) << err.Text();
  return std::move(*store);
}

// The error's text, or "OK" when there is none; assertions read plainly.
inline std::string Status(const base::Error& err) { return err ? err.Text() : "OK"; }

// The rows of a query of three columns, one line each: "a b c\n".
inline std::string Lines(Database& db, const std::string& sql) {
  std::string out;
  auto rows = db.Query(base::Context(), sql);
  EXPECT_TRUE(rows.has_value()) << sql;
  while (rows && rows->Next()) {
    std::string a, b, c;
    EXPECT_EQ("OK", Status(rows->Scan(a, b, c)));
    out += a + " " + b + " " + c + "\n";
  }
  return out;
}

}  // namespace mavrel::infrastructure::db::testing
