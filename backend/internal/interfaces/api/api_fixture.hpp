#pragma once

// A test fixture that serves the API in-process over a temporary database:
// real repositories, use cases and statistics behind the routes that
// Register installs, driven through the multiplexer with a fake response.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/backup_app.hpp"
#include "application/category_app.hpp"
#include "application/export_app.hpp"
#include "application/import_app.hpp"
#include "application/transaction_app.hpp"
#include "domain/entity/time.hpp"
#include "domain/service/statistics.hpp"
#include "infrastructure/backup/backup_files.hpp"
#include "infrastructure/repository/change_count_repo_impl.hpp"
#include "infrastructure/repository/import_repo_impl.hpp"
#include "infrastructure/repository/test_support.hpp"
#include "interfaces/api/api_endpoints.hpp"
#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::api::apitest {

// The ids of a listing answer's items, in order, and its total: "3,1|7".
inline std::string Ids(const std::string& body) {
  std::string ids;
  for (size_t at = body.find("{\"id\":"); at != std::string::npos;
       at = body.find("{\"id\":", at + 1)) {
    if (!ids.empty()) ids += ',';
    ids += body.substr(at + 6, body.find(',', at) - at - 6);
  }
  const size_t total = body.find("\"total\":");
  return ids + "|" + body.substr(total + 8, body.find('}', total) - total - 8);
}

// What came back: the status (0 when none was sent), headers, body.
struct Answer {
  int status = 0;
  std::string content_type;  // empty when not set
  std::string body;
  const httpserver::ResponseRecorder* raw = nullptr;
};

class ApiTest : public infrastructure::repository::testing::RepositoryFixture {
 protected:
  void SetUp() override {
    RepositoryFixture::SetUp();
    // Durability does not matter here; speed of many inserts does.
    ASSERT_TRUE(store_->DB().Exec(ctx_, "pragma synchronous(0)").has_value());
    cat_app_ = std::make_unique<application::CategoryApp>(*cats_, *txns_, clock_);
    txn_app_ = std::make_unique<application::TransactionApp>(*txns_, *cats_, clock_);
    stats_ = std::make_unique<domain::service::StatisticsService>(*txns_, *cats_);
    export_app_ = std::make_unique<application::ExportApp>(*txns_, *cats_);
    import_repo_ = std::make_unique<infrastructure::repository::ImportRepo>(store_->DB());
    import_app_ = std::make_unique<application::ImportApp>(*cats_, *import_repo_, clock_);
    backup_files_ = std::make_unique<infrastructure::backup::BackupFiles>(
        (dir_.path() / "mavrel.db").string(), (dir_.path() / "backups").string());
    backup_app_ = std::make_unique<application::BackupApp>(*backup_files_, clock_);
    changes_ = std::make_unique<infrastructure::repository::ChangeCountRepo>(store_->DB());
    endpoints_ = std::make_unique<ApiEndpoints>(*cat_app_, *txn_app_, *stats_, *export_app_,
                                                *import_app_, *backup_app_, *changes_, clock_);
    endpoints_->Register(mux_);
  }

  // Serves one request. `response` may be preset (e.g. to fail writes).
  Answer Do(std::string method, std::string target, std::string body = "",
            std::unique_ptr<httpserver::ResponseRecorder> response = nullptr) {
    const httpserver::Request r =
        httpserver::TestRequest(std::move(method), target, std::move(body));
    responses_.push_back(response ? std::move(response)
                                  : std::make_unique<httpserver::ResponseRecorder>());
    httpserver::ResponseRecorder& w = *responses_.back();
    mux_.ServeHttp(w, r);
    return Answer{w.status, w.Header("Content-Type"), w.body, &w};
  }

  // Creates a category and returns its id.
  int64_t AddCategory(std::string name, std::string type = "expense") {
    domain::entity::Category c;
    c.name = std::move(name);
    c.type = std::move(type);
    EXPECT_FALSE(cats_->Create(ctx_, c));
    return c.id;
  }

  // Stores an entry as given (times included) and returns its id.
  int64_t AddEntry(std::string type, int64_t amount, int64_t category, std::string note,
                   std::string_view happened_at,
                   std::string_view created_at = "2024-06-01T09:00:00+08:00") {
    domain::entity::Transaction t;
    t.type = std::move(type);
    t.amount = amount;
    t.category_id = category;
    t.note = std::move(note);
    t.happened_at = infrastructure::repository::testing::At(happened_at);
    t.created_at = infrastructure::repository::testing::At(created_at);
    t.updated_at = t.created_at;
    EXPECT_FALSE(txns_->Create(ctx_, t));
    return t.id;
  }

  // Makes every later statement fail.
  void CloseDatabase() { ASSERT_FALSE(store_->Close()); }

  std::unique_ptr<application::CategoryApp> cat_app_;
  std::unique_ptr<application::TransactionApp> txn_app_;
  std::unique_ptr<domain::service::StatisticsService> stats_;
  std::unique_ptr<application::ExportApp> export_app_;
  std::unique_ptr<infrastructure::repository::ImportRepo> import_repo_;
  std::unique_ptr<application::ImportApp> import_app_;
  std::unique_ptr<infrastructure::backup::BackupFiles> backup_files_;
  std::unique_ptr<application::BackupApp> backup_app_;
  std::unique_ptr<infrastructure::repository::ChangeCountRepo> changes_;
  std::unique_ptr<ApiEndpoints> endpoints_;
  httpserver::ServeMux mux_;
  std::vector<std::unique_ptr<httpserver::ResponseRecorder>> responses_;
};

}  // namespace mavrel::interfaces::api::apitest
