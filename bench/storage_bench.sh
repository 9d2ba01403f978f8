#!/usr/bin/env bash
# Storage figures beside the same SQL run directly in the sqlite3 shell on the
# same file. Builds storage_bench (Release) into build-bench/, fills the file
# on the first run (1,000,000 entries, 50 categories, 2022-2024), then prints
# one line per figure: our time, the shell's time for the same statements,
# and their ratio, as wall-clock time and as CPU time. Each figure is taken in
# three alternating rounds (ours, shell, ours, ...) and the best round kept,
# so that other load on the machine touches both sides alike.
#
# Usage: bench/storage_bench.sh [database file]   (default /tmp/mavrel-bench/storage_bench.db)
set -euo pipefail
cd "$(dirname "$0")/.."
db=${1:-/tmp/mavrel-bench/storage_bench.db}
mkdir -p "$(dirname "$db")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-bench -j2 storage_bench >/dev/null
# Fills the file when needed, before any figure is taken.
build-bench/bench/storage_bench --db="$db" --benchmark_filter=CountByCategory --benchmark_min_time=0.01 >/dev/null

python3 - "$db" "$out" <<'PY'
import json, resource, subprocess, sys, time

db, out = sys.argv[1], sys.argv[2]
ROUNDS = 3
ALL = ("'2022-01-01T00:00:00+08:00'", "'2024-12-31T23:59:59+08:00'")
MONTH = ("'2024-06-01T00:00:00+08:00'", "'2024-06-30T23:59:59+08:00'")
SELECT = "SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at FROM transactions"
CATEGORIES = ("SELECT id, name, type, parent_id, sort_order, icon, created_at, updated_at FROM categories "
              "ORDER BY type, sort_order, id")

def totals(b):
    return ("SELECT COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
            "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), COUNT(*) FROM transactions "
            f"WHERE +happened_at>={b[0]} AND +happened_at<={b[1]}")

def by_category(b):
    return ("SELECT g.category_id, g.total, g.n FROM (SELECT category_id, SUM(amount) AS total, COUNT(*) AS n, "
            f"MAX(happened_at) AS newest FROM transactions WHERE +happened_at>={b[0]} AND +happened_at<={b[1]} "
            "GROUP BY +category_id) AS g ORDER BY g.newest DESC, (SELECT MAX(t.id) FROM transactions AS t "
            "WHERE t.happened_at=g.newest AND +t.category_id=g.category_id) DESC")

def page(n):
    return ["SELECT COUNT(*) FROM transactions",
            f"{SELECT} ORDER BY happened_at DESC, id DESC LIMIT 50 OFFSET {(n - 1) * 50}"]

FIGURES = [
    ("BM_SummaryAll", "Summary, 3 years", [totals(ALL)]),
    ("BM_SummaryMonth", "Summary, 1 month", [totals(MONTH)]),
    ("BM_ByCategoryAll", "ByCategory, 3 years", [by_category(ALL), CATEGORIES]),
    ("BM_ByCategoryMonth", "ByCategory, 1 month", [by_category(MONTH), CATEGORIES]),
    ("BM_ListPage/1", "List page 1 of 50", page(1)),
    ("BM_ListPage/2000", "List page 2000 of 50", page(2000)),
    ("BM_CountByCategory", "CountByCategory", ["SELECT COUNT(*) FROM transactions WHERE category_id=17"]),
]

def run(script):
    """Wall and CPU seconds of one sqlite3 shell process fed `script`."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(["sqlite3", db], input=script.encode(), check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

def shell(statements):
    """Wall and CPU seconds per run of the statements in one shell process, start-up taken off."""
    once = "".join(s + ";\n" for s in statements)
    startup = [min(x) for x in zip(*(run(".output /dev/null\n") for _ in range(5)))]
    single = max(run(".output /dev/null\n" + once)[0] - startup[0], 1e-5)
    n = max(1, min(2000, int(1.0 / single)))
    wall, cpu = run(".output /dev/null\n" + once * n)
    return (wall - startup[0]) / n, (cpu - startup[1]) / n

def ours(key):
    """Wall and CPU seconds per call of one benchmark of storage_bench."""
    result = f"{out}/ours.json"
    subprocess.run(["build-bench/bench/storage_bench", f"--db={db}", f"--benchmark_filter=^{key}$",
                    "--benchmark_min_time=1", "--benchmark_format=json", f"--benchmark_out={result}"],
                   check=True, stdout=subprocess.DEVNULL)
    b = json.load(open(result))["benchmarks"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale, b["cpu_time"] * scale

print(f"{'figure':<22}{'mavrel wall':>12}{'shell wall':>12}{'ratio':>7}{'mavrel cpu':>12}{'shell cpu':>12}{'ratio':>7}")
for key, label, statements in FIGURES:
    mine, bare = [], []
    for _ in range(ROUNDS):
        mine.append(ours(key))
        bare.append(shell(statements))
    (mw, mc), (bw, bc) = [min(x) for x in zip(*mine)], [min(x) for x in zip(*bare)]
    print(f"{label:<22}{mw * 1e3:>10.2f}ms{bw * 1e3:>10.2f}ms{mw / bw:>7.2f}"
          f"{mc * 1e3:>10.2f}ms{bc * 1e3:>10.2f}ms{mc / bc:>7.2f}")
PY
