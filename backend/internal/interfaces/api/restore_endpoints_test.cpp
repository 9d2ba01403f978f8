/*
 * Drives the restore routes end to end with a real ledger file built in the test's own directory.
 * One test sends files that must be refused and checks that the ledger and the disk stay
 * untouched. The other previews a good file, restores it, and then reads and writes through the
 * API to show that the replaced ledger is the one in use.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "composition/api_fixture.hpp"
#include "infrastructure/db/derived_schema.hpp"
#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/store.hpp"

namespace mavrel::interfaces::api {
namespace {

class RestoreEndpointsTest : public apitest::ApiTest {
 protected:
  // The bytes of a ledger file of this version holding two entries.
  std::string BackupBytes() {
    const std::string path = (dir_.path() / "made-elsewhere.db").string();
    {
      auto store = infrastructure::db::Open(path);
      EXPECT_TRUE(store.has_value());
      // Migrate and Close return an error, so false here means success.
      EXPECT_FALSE(infrastructure::db::Migrate((*store)->DB()));
      EXPECT_TRUE((*store)->DB().Exec(ctx_, R"(
INSERT INTO categories(name,type,sort_order,icon,created_at,updated_at)
  VALUES ('餐饮','expense',0,'','2024-01-01T00:00:00+08:00','2024-01-01T00:00:00+08:00');
INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
  VALUES ('expense',1250,1,'面','2024-03-05T12:00:00+08:00','2024-03-05T12:00:00+08:00',
          '2024-03-05T12:00:00+08:00'),
         ('expense',800,1,NULL,'2024-04-01T08:00:00+08:00','2024-04-01T08:00:00+08:00',
          '2024-04-01T08:00:00+08:00');)"));
      // Closed before the file is read back as plain bytes below, so the copy is not taken from a
      // store still in use.
      EXPECT_FALSE((*store)->Close());
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(RestoreEndpointsTest, RefusedFilesChangeNothing) {
  const int64_t food = AddCategory("交通");
  AddEntry("expense", 300, food, "地铁", "2024-05-01T08:00:00+08:00");
  const std::string list = Do("GET", "/api/transactions").body;
  std::string broken = BackupBytes();
  // Overwrites bytes 8192 to 12287 and leaves the SQLite header at the start intact, so the file
  // still looks like a database and is refused as damaged instead.
  broken.replace(2 * 4096, 4096, std::string(4096, '\x5a'));
  // The empty body gets the third message because SQLite takes a zero-length file for a valid
  // empty database, which then holds no ledger.
  const struct {
    std::string body;
    std::string error;
  } cases[] = {
      {"日期,金额\n2024-01-01,1\n", R"({"error":"文件不是 SQLite 数据库"})"},
      {broken, R"({"error":"备份文件已损坏，无法恢复"})"},
      {"", R"({"error":"文件不是 Mavrel 的备份"})"},
  };
  for (const auto& c : cases) {
    for (const char* path : {"/api/restore/preview", "/api/restore"}) {
      const auto answer = Do("POST", path, c.body);
      EXPECT_EQ(400, answer.status) << path << " " << c.error;
      EXPECT_EQ(c.error + "\n", answer.body) << path;
    }
  }
  EXPECT_EQ(list, Do("GET", "/api/transactions").body);
  // No backup directory means that the refusal came before the current ledger was copied aside.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "backups"));
}

// The empty ledger's list is kept at the same change counts the restored
// file has after its rebuild: only forgetting it shows the restored rows.
TEST_F(RestoreEndpointsTest, PreviewsThenReplacesTheLedgerAndForgetsKeptAnswers) {
  const std::string bytes = BackupBytes();
  // Ids gives the ids, a bar and the total. This read also puts the empty list among the kept
  // answers, which the check after the restore depends on.
  EXPECT_EQ("|0", apitest::Ids(Do("GET", "/api/transactions").body));

  const auto preview = Do("POST", "/api/restore/preview", bytes);
  EXPECT_EQ(200, preview.status);
  EXPECT_EQ(R"({"entries":2,"categories":1,"newest":"2024-04-01T08:00:00+08:00","version":)" +
                std::to_string(infrastructure::db::LatestDerivedVersion()) + "}\n",
            preview.body);

  const auto restored = Do("POST", "/api/restore", bytes);
  ASSERT_EQ(200, restored.status) << restored.body;
  std::smatch named;
  const std::regex answer(
      R"re(\{"entries":2,"categories":1,"backup":"(mavrel-backup-\d{8}-\d{6}\.db)"\}\n)re");
  ASSERT_TRUE(std::regex_match(restored.body, named, answer)) << restored.body;
  const std::string name = named[1];
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "backups" / name));
  // Newest first: entry 2 is from April, entry 1 from March.
  EXPECT_EQ("2,1|2", apitest::Ids(Do("GET", "/api/transactions").body));
  const std::string categories = Do("GET", "/api/categories").body;
  EXPECT_NE(std::string::npos, categories.find("餐饮")) << categories;
  // Later changes go on from the restored rows.
  AddEntry("expense", 100, 1, "", "2024-05-01T08:00:00+08:00");
  // The new entry gets id 3, following the two restored rows, and uses the restored category 1.
  EXPECT_EQ("3,2,1|3", apitest::Ids(Do("GET", "/api/transactions").body));
}

}  // namespace
}  // namespace mavrel::interfaces::api
