/*
 * Tests a restore on real files, from the checks that accept or refuse a file to the copy over a
 * live ledger. The helpers write ledgers of the plain kSchema or of the current version, which
 * single tests then make stale or break. The expected counts, sums and months come from kRows and
 * must change with it. Each file is closed before it is inspected or copied, since the code under
 * test opens it by path.
 */
#include "infrastructure/db/ledger_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/db/test_support.hpp"

namespace mavrel::infrastructure::db {
namespace {

using base::Context;
using domain::repository::ErrDamagedFile;
using domain::repository::ErrNotDatabaseFile;
using domain::repository::ErrNotLedgerFile;
using testing::Status;
using testing::TempDir;

// In empty tables the entries get ids 1 to 3, which the tests rely on. The newest entry is the
// second, not the last one inserted.
constexpr std::string_view kRows = R"(
INSERT INTO categories(name,type,sort_order,created_at,updated_at)
  VALUES ('餐饮','expense',0,'2024-01-01T00:00:00+08:00','2024-01-01T00:00:00+08:00'),
         ('工资','income',0,'2024-01-01T00:00:00+08:00','2024-01-01T00:00:00+08:00');
INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
  VALUES ('expense',1250,1,'午饭牛肉面','2024-03-05T12:00:00+08:00','x','x'),
         ('expense',800,1,'早餐','2024-04-01T08:00:00+08:00','x','x'),
         ('income',900000,2,NULL,'2024-03-31T09:00:00+08:00','x','x');
)";

// A file at `path` holding `sql` run on a plain connection, left in
// rollback-journal mode as a downloaded backup is.
void MakeFile(const std::string& path, const std::string& sql) {
  auto store = Open(path);
  ASSERT_TRUE(store.has_value());
  ASSERT_TRUE((*store)->DB().Exec(Context(), sql).has_value()) << sql;
  ASSERT_FALSE((*store)->Close());
  auto plain = Open(path);
  ASSERT_TRUE(plain.has_value());
  ASSERT_FALSE((*plain)->Close());
}

// A file of this version with the rows above.
void MakeCurrentFile(const std::string& path) {
  auto store = Open(path);
  ASSERT_TRUE(store.has_value());
  ASSERT_FALSE(Migrate((*store)->DB()));
  ASSERT_TRUE((*store)->DB().Exec(Context(), kRows).has_value());
  ASSERT_FALSE((*store)->Close());
}

// The value is read as text, so numbers are compared as strings.
std::string Scalar(Database& db, const std::string& sql) {
  std::string out;
  EXPECT_EQ("OK", Status(db.QueryRow(Context(), sql).Scan(out))) << sql;
  return out;
}

void Overwrite(const std::string& path, std::streamoff at, std::string_view bytes) {
  // Opening for reading as well keeps the rest of the file; opening for writing alone would empty
  // it.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(at);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(LedgerFileTest, InspectReadsTheFactsOfOldAndCurrentFiles) {
  TempDir tmp;
  const std::string current = (tmp.path() / "current.db").string();
  const std::string original = (tmp.path() / "original.db").string();
  MakeCurrentFile(current);
  // Only kSchema is run here, without Migrate, so user_version stays 0.
  MakeFile(original, std::string(kSchema) + std::string(kRows));
  for (const auto& [path, version] :
       {std::pair{current, LatestDerivedVersion()}, std::pair{original, int64_t{0}}}) {
    auto facts = InspectLedgerFile(path);
    ASSERT_TRUE(facts.has_value()) << path << ": " << facts.error().Text();
    EXPECT_EQ(3, facts->entries);
    EXPECT_EQ(2, facts->categories);
    EXPECT_EQ("2024-04-01T08:00:00+08:00", facts->newest.value_or("-"));
    EXPECT_EQ(version, facts->version);
  }
}

TEST(LedgerFileTest, InspectRefusesWhatCannotBeRestored) {
  TempDir tmp;
  const auto at = [&](const char* name) { return (tmp.path() / name).string(); };
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is inspected.
  std::ofstream(at("text.db")) << "日期,金额\n2024-01-01,12.50\n";
  MakeFile(at("other.db"), "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);");
  MakeFile(at("short.db"),
           "CREATE TABLE categories (id INTEGER PRIMARY KEY, name TEXT);"
           "CREATE TABLE transactions (id INTEGER PRIMARY KEY, amount INTEGER);");
  // Only page 3 is broken below. Page 1 keeps the SQLite header, so the file still counts as a
  // database, and integrity_check refuses it before its tables are looked at.
  MakeCurrentFile(at("broken.db"));
  // The third page onwards: a b-tree page's header and cells made garbage.
  Overwrite(at("broken.db"), 2 * 4096, std::string(4096, '\x5a'));
  const struct {
    const char* file;
    base::Error want;
  } cases[] = {
      {"text.db", ErrNotDatabaseFile()},
      {"broken.db", ErrDamagedFile()},
      {"other.db", ErrNotLedgerFile()},
      {"short.db", ErrNotLedgerFile()},
  };
  for (const auto& c : cases) {
    auto facts = InspectLedgerFile(at(c.file));
    ASSERT_FALSE(facts.has_value()) << c.file;
    EXPECT_TRUE(facts.error().Is(c.want)) << c.file << ": " << facts.error().Text();
  }
}

// The live ledger takes the file's rows, with its derived objects built
// from them, whether the file had none or stale ones.
TEST(LedgerFileTest, ReplaceBringsOldAndStaleFilesUpToDate) {
  TempDir tmp;
  const std::string original = (tmp.path() / "original.db").string();
  const std::string stale = (tmp.path() / "stale.db").string();
  MakeFile(original, std::string(kSchema) + std::string(kRows));
  MakeCurrentFile(stale);
  // MakeFile runs on the existing file here: the entries and the current user_version stay, while
  // the derived tables no longer match them. A rebuild that trusted the version would miss this.
  MakeFile(stale,
           "DELETE FROM txn_month_totals; UPDATE txn_totals SET amount = 1;"
           "DELETE FROM txn_note_search;");
  for (const std::string& source : {original, stale}) {
    auto live = testing::OpenMigrated(tmp);
    ASSERT_TRUE(live);
    Database& db = live->DB();
    ASSERT_TRUE(db.Exec(Context(), kRows).has_value());
    // The live ledger now holds two entries and the source three, so a count of 3 below shows that
    // its content was replaced.
    ASSERT_TRUE(db.Exec(Context(), "DELETE FROM transactions WHERE id = 3").has_value());
    ASSERT_EQ("OK", Status(PrepareLedgerFile(source)));
    // The backup copies pages as they are, so the derived tables checked below are the ones in the
    // source file, which must be prepared before this step.
    ASSERT_EQ("OK", Status(ReplaceDatabaseFrom(db, source)));
    EXPECT_EQ("3", Scalar(db, "SELECT COUNT(*) FROM transactions")) << source;
    EXPECT_EQ(std::to_string(LatestDerivedVersion()),
              Scalar(db, "SELECT user_version FROM pragma_user_version"));
    // The income of 900000 also falls in March, but the filter on type leaves it out.
    EXPECT_EQ("2024-03 1250|2024-04 800",
              Scalar(db,
                     "SELECT group_concat(month || ' ' || amount, '|') FROM "
                     "(SELECT month, SUM(amount) AS amount FROM txn_month_totals "
                     "WHERE type = 'expense' GROUP BY month ORDER BY month)"));
    // 1250 + 800 + 900000 = 902050; the stale file had each amount set to 1.
    EXPECT_EQ("902050", Scalar(db, "SELECT SUM(amount) FROM txn_totals"));
    // Only the first entry's note contains this text, and its rowid in the search table is the
    // entry's id.
    EXPECT_EQ("1", Scalar(db, "SELECT rowid FROM txn_note_search WHERE note LIKE '%午饭牛肉%'"));
    // The triggers work on the restored rows.
    ASSERT_TRUE(db.Exec(Context(), "DELETE FROM transactions WHERE id = 1").has_value());
    // 902050 - 1250 = 900800.
    EXPECT_EQ("900800", Scalar(db, "SELECT SUM(amount) FROM txn_totals"));
    // The live file must still be in WAL mode after taking in the source's pages.
    EXPECT_EQ("wal", Scalar(db, "PRAGMA journal_mode"));
    ASSERT_FALSE(live->Close());
    // The next round opens the same path and must start empty, so that kRows gets ids 1 to 3
    // again.
    std::filesystem::remove(tmp.path() / "mavrel.db");
  }
}

}  // namespace
}  // namespace mavrel::infrastructure::db
