/*
 * Checks which requests WithOneSnapshotPerRead runs inside a snapshot, and that a snapshot that
 * fails to begin still leaves the request answered. FakeSnapshot marks the context it passes on,
 * and the inner handler records for each call whether it saw that mark.
 */
#include "interfaces/api/snapshot_reads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/httpserver/response_recorder.hpp"

namespace mavrel::interfaces::api {
namespace {

// Marks the context it hands on, or fails before running the read.
class FakeSnapshot final : public domain::repository::ReadSnapshot {
 public:
  bool fail = false;
  base::Error Read(const base::Context& ctx,
                   const std::function<base::Error(const base::Context&)>& read) const override {
    if (fail) return base::Error::New("sql: database is closed");
    // The fake's own address is the key, and the inner handler looks it up with &snapshot. The
    // stored number is not read, only that the value is not null.
    return read(ctx.WithValue(this, std::make_shared<int>(1)));
  }
};

TEST(WithOneSnapshotPerRead, ApiReadsRunInsideOneSnapshotOthersPass) {
  FakeSnapshot snapshot;
  std::vector<bool> inside;
  const auto handler = WithOneSnapshotPerRead(
      snapshot, [&](httpserver::ResponseWriter& w, const httpserver::Request& r) {
        inside.push_back(r.context.Value(&snapshot) != nullptr);
        w.WriteHeader(200);
      });
  struct Case {
    std::string method, path;
    bool inside;
  };
  const Case cases[] = {
      {"GET", "/api/transactions", true},
      {"HEAD", "/api/statistics/summary", true},
      {"GET", "/api", true},
      {"POST", "/api/transactions", false},
      {"PUT", "/api/categories/1", false},
      {"DELETE", "/api/transactions/1", false},
      {"GET", "/", false},
      {"GET", "/apix", false},
  };
  for (const Case& c : cases) {
    httpserver::Request r;
    r.method = c.method;
    r.path = c.path;
    httpserver::ResponseRecorder w;
    inside.clear();
    handler(w, r);
    // One entry means the inner handler ran exactly once. This has to be an ASSERT, since
    // inside[0] is read next and an empty vector has no such element.
    ASSERT_EQ(1u, inside.size()) << c.method << " " << c.path;
    EXPECT_EQ(c.inside, inside[0]) << c.method << " " << c.path;
  }

  // The handler holds the snapshot by reference, so it sees this change although it was built
  // earlier.
  snapshot.fail = true;
  httpserver::Request r;
  r.method = "GET";
  r.path = "/api/transactions";
  httpserver::ResponseRecorder w;
  inside.clear();
  handler(w, r);
  EXPECT_EQ(std::vector<bool>{false}, inside);  // answered all the same, by the endpoint
}

}  // namespace
}  // namespace mavrel::interfaces::api
