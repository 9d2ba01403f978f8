// Storage figures over 1,000,000 entries in 50 categories spread over three
// years (2022-2024, UTC+08:00): statistics over the whole range and over one
// month, two list pages and the in-use count. bench/storage_bench.sh runs the
// same statements in the sqlite3 shell beside these figures.
//
// Usage: storage_bench --db=PATH [benchmark flags]. The file is filled on the
// first run and reused afterwards.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "application/statistics_app.hpp"
#include "domain/entity/time.hpp"
#include "infrastructure/db/migrate.hpp"
#include "infrastructure/db/store.hpp"
#include "infrastructure/repository/category_repo_impl.hpp"
#include "infrastructure/repository/transaction_repo_impl.hpp"

namespace {

using mavrel::application::StatisticsApp;
using mavrel::base::Context;
using mavrel::domain::entity::ParseRfc3339;
using mavrel::domain::entity::Time;
using mavrel::domain::repository::TransactionFilter;
using mavrel::infrastructure::db::Database;
using mavrel::infrastructure::repository::CategoryRepo;
using mavrel::infrastructure::repository::TransactionRepo;

// Has to equal the row count written out in kFill: Prepare compares the table's count with it, and
// a mismatch would make the next run fill the file again.
constexpr int64_t kEntries = 1'000'000;

// 10 income and 40 expense categories; entries scattered pseudo-randomly over
// 2022-01-01 .. 2024-12-31 local time, so ids do not follow dates.
constexpr const char* kFill = R"(
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<50)
INSERT INTO categories(name,type,parent_id,sort_order,icon,created_at,updated_at)
SELECT '分类' || x, CASE WHEN x<=10 THEN 'income' ELSE 'expense' END, NULL, x, '',
       '2022-01-01T00:00:00+08:00', '2022-01-01T00:00:00+08:00' FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<1000000)
INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at)
SELECT CASE WHEN c<=10 THEN 'income' ELSE 'expense' END, 100 + (x*7919)%100000, c, '备注' || x,
       strftime('%Y-%m-%dT%H:%M:%S', 1640966400 + (x*2654435761)%94608000, 'unixepoch', '+8 hours') || '+08:00',
       '2025-01-01T00:00:00+08:00', '2025-01-01T00:00:00+08:00'
FROM (SELECT x, 1 + (x*7)%50 AS c FROM n);
)";

// The open store and the objects built on it. Members are destroyed in reverse order, so the
// statistics go first, then the repositories, and the store last.
struct Fixture {
  std::unique_ptr<mavrel::infrastructure::db::Store> store;
  std::unique_ptr<CategoryRepo> cats;
  std::unique_ptr<TransactionRepo> txns;
  std::unique_ptr<StatisticsApp> stats;
};

// Points at the fixture local to main and is set before the benchmarks run, since a benchmark
// function receives only its State.
Fixture* g_fixture = nullptr;

Time At(const char* text) { return ParseRfc3339(text).value(); }

const Time kAllStart = At("2022-01-01T00:00:00+08:00");
// The last nanosecond of the day; together with kAllStart it encloses every entry kFill writes.
const Time kAllEnd = At("2024-12-31T23:59:59.999999999+08:00");
const Time kMonthStart = At("2024-06-01T00:00:00+08:00");
const Time kMonthEnd = At("2024-06-30T23:59:59.999999999+08:00");

// Opens and migrates the file, fills it if needed and builds the repositories over it. The fixture
// is written only after the steps that can return false, so a failure leaves it empty.
bool Prepare(const std::string& path, Fixture* f) {
  auto store = mavrel::infrastructure::db::Open(path);
  if (!store) {
    std::fprintf(stderr, "%s\n", store.error().Text().c_str());
    return false;
  }
  Database& db = (*store)->DB();
  // Comes before the count, which reads the transactions table.
  if (auto err = mavrel::infrastructure::db::Migrate(db)) {
    std::fprintf(stderr, "%s\n", err.Text().c_str());
    return false;
  }
  int64_t n = 0;
  if (auto err = db.QueryRow(Context(), "SELECT COUNT(*) FROM transactions").Scan(n)) return false;
  if (n != kEntries) {
    std::fprintf(stderr, "filling %s with %lld entries ...\n", path.c_str(),
                 static_cast<long long>(kEntries));
    // One transaction surrounds both inserts, so the categories are committed only together with
    // their entries.
    auto filled = db.Exec(Context(), std::string("BEGIN;") + kFill + "COMMIT;");
    if (!filled) {
      std::fprintf(stderr, "%s\n", filled.error().Text().c_str());
      return false;
    }
  }
  // The repositories are built from f->store, so it is set first.
  f->store = std::move(*store);
  f->cats = std::make_unique<CategoryRepo>(f->store->DB());
  f->txns = std::make_unique<TransactionRepo>(f->store->DB());
  f->stats = std::make_unique<StatisticsApp>(*f->txns, *f->cats);
  return true;
}

// Marks the benchmark as failed with the error text, so that a failed query is not reported as a
// timing.
void Check(benchmark::State& state, bool ok, const std::string& error) {
  if (!ok) state.SkipWithError(error.c_str());
}

TransactionFilter Range(const mavrel::domain::entity::Time& start,
                        const mavrel::domain::entity::Time& end) {
  TransactionFilter filter;
  filter.start = start;
  filter.end = end;
  return filter;
}

void BM_SummaryAll(benchmark::State& state) {
  for (auto _ : state) {
    auto s = g_fixture->stats->Summary(Context(), Range(kAllStart, kAllEnd));
    Check(state, s.has_value(), s ? "" : s.error().Text());
    // Keeps the compiler from treating the result as unused and dropping work that produces it.
    benchmark::DoNotOptimize(s);
  }
}

// The same call as BM_SummaryAll narrowed to June 2024; the two figures side by side show how the
// cost follows the range.
void BM_SummaryMonth(benchmark::State& state) {
  for (auto _ : state) {
    auto s = g_fixture->stats->Summary(Context(), Range(kMonthStart, kMonthEnd));
    Check(state, s.has_value(), s ? "" : s.error().Text());
    benchmark::DoNotOptimize(s);
  }
}

void BM_ByCategoryAll(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = g_fixture->stats->ByCategory(Context(), Range(kAllStart, kAllEnd));
    Check(state, rows.has_value(), rows ? "" : rows.error().Text());
    benchmark::DoNotOptimize(rows);
  }
}

void BM_ByCategoryMonth(benchmark::State& state) {
  for (auto _ : state) {
    auto rows = g_fixture->stats->ByCategory(Context(), Range(kMonthStart, kMonthEnd));
    Check(state, rows.has_value(), rows ? "" : rows.error().Text());
    benchmark::DoNotOptimize(rows);
  }
}

void BM_ListPage(benchmark::State& state) {
  TransactionFilter filter;
  // The page number comes from Arg at registration. With 50 entries a page, page 2000 ends at
  // entry 2000 * 50 = 100,000, well inside the 1,000,000, so a full page is expected there as well
  // as on page 1.
  filter.page = state.range(0);
  filter.size = 50;
  for (auto _ : state) {
    auto page = g_fixture->txns->List(Context(), filter);
    Check(state, page.has_value() && page->items.size() == 50,
          page ? "short page" : page.error().Text());
    benchmark::DoNotOptimize(page);
  }
}

void BM_CountByCategory(benchmark::State& state) {
  for (auto _ : state) {
    // kFill gives entry x the category 1 + (x*7)%50. As 7 and 50 share no factor, the entries
    // spread evenly: 1,000,000 / 50 = 20,000 for category 17, the first at x = 38 (266 % 50 = 16).
    auto n = g_fixture->txns->CountByCategory(Context(), 17);
    Check(state, n.has_value(), n ? "" : n.error().Text());
    benchmark::DoNotOptimize(n);
  }
}

BENCHMARK(BM_SummaryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByCategoryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ByCategoryMonth)->Unit(benchmark::kMillisecond);
// Registers two runs of one function, the first page and a deep one.
BENCHMARK(BM_ListPage)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountByCategory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string path = "storage_bench.db";
  for (int i = 1; i < argc; ++i) {
    // Skips the five characters of the prefix: "--db=/tmp/a.db" gives "/tmp/a.db". A repeated flag
    // overrides the one before.
    if (std::strncmp(argv[i], "--db=", 5) == 0) path = argv[i] + 5;
  }
  benchmark::Initialize(&argc, argv);
  Fixture fixture;
  // Any filling happens here, outside the timed loops.
  if (!Prepare(path, &fixture)) return 1;
  g_fixture = &fixture;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The runs are over by now, so no benchmark still uses the store.
  fixture.store->Close();
  return 0;
}
