#!/usr/bin/env bash
# GET /api/budgets with 30 budgets (all spending and 29 expense categories,
# each set twice over the years, every rollover) over 10 years of history
# at 1,000,000 entries, each request right after a write: a new entry
# through the API before each timed read, so nothing the server could keep
# from the previous read is right. Goal: at most 10 ms median.
#
# Beside it, the floor: the sqlite3 shell on the same file reading the
# month totals the answer is made from (the spending per month and category
# over the 10 years), and the plain SQL of the same spending over the rows.
# Each figure is the median of 21 runs.
#
#   bash bench/budgets_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 bash bench/budgets_bench.sh
#
# Needs curl, sqlite3 and python3. Uses port 18080: run it where nothing
# else listens there (for example in its own network namespace:
# unshare -n bash -c 'ip link set lo up; bash bench/budgets_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-budgets-bench curl sqlite3 python3

# Ten years up to today, the original tables only (the server builds the
# rest at its first start). Categories 26..50 are sub-categories of 1..25,
# of the same type.
FIRST_DAY="$(date -d '10 years ago' +%Y-%m-%d)"
echo "== filling $ROWS entries from $FIRST_DAY"
mkdir -p "$WORK/ledger"
sqlite3 "$WORK/ledger/mavrel.db" <<SQL
pragma journal_mode=wal;
.read "$ROOT/e2e/fixtures/original-schema.sql"
insert into categories (name, type, parent_id, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end,
         case when value > 25 then value - 25 end, value, '',
         '2016-01-01T00:00:00+08:00', '2016-01-01T00:00:00+08:00'
  from generate_series(1, 50);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when c % 5 = 0 then 'income' else 'expense' end, 100 + abs(random()) % 50000, c, '',
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '$FIRST_DAY', '+' || (value * 315360000 / $ROWS) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from (select value, 1 + abs(random()) % 50 as c from generate_series(1, $ROWS));
SQL
start "$WORK/ledger"

python3 - "$WORK/ledger/mavrel.db" "$BASE" "${FIRST_DAY:0:7}" <<'PY'
import json, statistics, subprocess, sys, time, urllib.request

db, base, first_month = sys.argv[1], sys.argv[2], sys.argv[3]
RUNS = 21

def call(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method)
    with urllib.request.urlopen(req) as res:
        return json.loads(res.read() or b"null")

# 30 budgets: all spending and the first 29 expense categories, each first
# set ten years ago and set again five years later with another rollover.
expense = [c["id"] for c in call("GET", "/api/categories") if c["type"] == "expense"][:29]
year, month = map(int, first_month.split("-"))
later = f"{year + 5:04}-{month:02}"
modes = ["none", "surplus", "both"]
for i, category in enumerate([None] + expense):
    call("PUT", "/api/budgets", {"category_id": category, "amount": 500000 + 1000 * i,
                                 "from_month": first_month, "rollover": modes[i % 3]})
    call("PUT", "/api/budgets", {"category_id": category, "amount": 600000 + 1000 * i,
                                 "from_month": later, "rollover": modes[(i + 1) % 3]})
lines = call("GET", "/api/budgets")
assert len(lines) == 30, len(lines)

def timed_read(run):
    call("POST", "/api/transactions", {"type": "expense", "amount": 100 + run,
                                       "category_id": expense[run % len(expense)], "note": "",
                                       "happened_at": time.strftime("%Y-%m-%dT%H:%M:%S+00:00",
                                                                    time.gmtime())})
    t = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{time_total}",
                        base + "/api/budgets"], check=True, capture_output=True, text=True).stdout
    return float(t) * 1000

def shell_ms(sql):
    out = []
    for _ in range(RUNS):
        text = subprocess.run(["sqlite3", db], input=".timer on\n" + sql, check=True,
                              capture_output=True, text=True).stdout
        out.append(sum(float(line.split()[3]) for line in text.splitlines()
                       if line.startswith("Run Time:")) * 1000)
    return statistics.median(out)

ours = statistics.median(timed_read(run) for run in range(RUNS))
totals = shell_ms(f"SELECT month, category_id, amount FROM txn_month_totals WHERE month >= "
                  f"'{first_month}' AND type = 'expense';\n")
plain = shell_ms(f"SELECT substr(happened_at, 1, 7) AS m, category_id, SUM(amount) FROM "
                 f"transactions WHERE happened_at >= '{first_month}' AND type = 'expense' "
                 f"GROUP BY m, category_id;\n")
print(f"== median of {RUNS}, each read right after a write")
print(f"{'':58} {'ms':>8} {'goal ms':>8}")
print(f"{'GET /api/budgets (30 budgets, 10 years)':58} {ours:8.1f} {10:>8}")
print(f"{'sqlite3: month totals of those 10 years':58} {totals:8.1f}")
print(f"{'sqlite3: the same spending summed over the rows':58} {plain:8.1f}")
PY
