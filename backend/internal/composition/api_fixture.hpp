#pragma once

// The API tests' fixture: the API served in-process over a temporary database,
// the program's own composition behind the API routes it installs, driven
// through the multiplexer with a fake response.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "composition/program.hpp"
#include "domain/entity/time.hpp"
#include "infrastructure/repository/test_support.hpp"
#include "interfaces/httpserver/response_recorder.hpp"
#include "interfaces/httpserver/serve_mux.hpp"
#include "interfaces/httpserver/test_request.hpp"

namespace mavrel::interfaces::api::apitest {

// The body of an error answer with the given message.
inline std::string Err(std::string_view message) {
  return "{\"error\":\"" + std::string(message) + "\"}\n";
}

inline constexpr std::string_view kJson = "application/json; charset=utf-8";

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
    program_ = MakeProgram();
    program_->RegisterApi(mux_);
  }

  // A program of its own over the test's database, keeping nothing yet.
  std::unique_ptr<composition::Program> MakeProgram() {
    composition::Program::Settings settings;
    settings.db_path = (dir_.path() / "mavrel.db").string();
    settings.backup_dir = (dir_.path() / "backups").string();
    settings.clock = &clock_;
    return std::make_unique<composition::Program>(store_->DB(), settings);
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

  std::unique_ptr<composition::Program> program_;
  httpserver::ServeMux mux_;
  std::vector<std::unique_ptr<httpserver::ResponseRecorder>> responses_;
};

}  // namespace mavrel::interfaces::api::apitest
