#!/usr/bin/env bash
# Note search, amount range and monthly figures at 1,000,000 entries, each
# beside the plain SQL of the same answer run in the sqlite3 shell on the
# same file. Also the one-time upgrade of a file of the earlier schema and
# the start after it. Each figure is the median of 5 single requests (curl)
# or shell runs. Each request carries a parameter the server ignores, "_",
# with a new value, so that none is answered from the answers the server
# keeps: every one is searched for.
#
#   bash bench/search_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 bash bench/search_bench.sh
#
# Needs curl and sqlite3. Uses port 18080: run it where nothing else
# listens there (for example in its own network namespace:
# unshare -n bash -c 'ip link set lo up; bash bench/search_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-search-bench curl sqlite3 python3
cp "$EXE" "$WORK/mavrel"

# A file of the earlier schema: the original tables and indexes only, with
# notes drawn from a small vocabulary of Chinese and Latin words.
echo "== filling $ROWS entries (earlier schema)"
sqlite3 "$WORK/mavrel.db" <<SQL
pragma journal_mode=wal;
.read "$ROOT/e2e/fixtures/original-schema.sql"
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2022-01-01T00:00:00+08:00', '2022-01-01T00:00:00+08:00'
  from generate_series(1, 50);
create temp table words(i integer primary key, w text);
insert into temp.words(w) values ('午餐'),('晚饭'),('早点'),('超市'),('地铁'),('打车'),('房租'),
  ('水电'),('电影'),('咖啡'),('Coffee'),('Taxi'),('Amazon'),('淘宝'),('京东'),('工资'),('奖金'),
  ('红包'),('话费'),('书店'),('医院'),('药店'),('健身'),('旅行'),('机票'),('酒店'),('外卖'),
  ('水果'),('菜场'),('加油');
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when c % 5 = 0 then 'income' else 'expense' end, 100 + abs(random()) % 500000, c,
         case when value % 10 = 0 then NULL when value % 10 = 1 then '' else
           (select w from temp.words where i = 1 + abs(r) % 30) || ' ' ||
           (select w from temp.words where i = 1 + abs(r / 30) % 30) || ' #' || (abs(r) % 10000) end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2022-01-01', '+' || (value * 94608000 / $ROWS) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from (select value, 1 + abs(random()) % 50 as c, random() as r from generate_series(1, $ROWS));
SQL

start() {
  local from to
  from=$(date +%s%N)
  "$WORK/mavrel" 2>>"$WORK/stderr.log" &
  PID=$!
  for _ in $(seq 2000); do
    if grep -q "Mavrel已启动" "$WORK/stderr.log" 2>/dev/null; then
      to=$(date +%s%N)
      echo "start until the start line: $(((to - from) / 1000000)) ms"
      return
    fi
    sleep 0.005
  done
  echo "mavrel did not start" >&2
  cat "$WORK/stderr.log" >&2
  exit 1
}

echo "== upgrade (goal: at most 10 s), then a later start (goal: under 50 ms)"
start
grep "数据库已升级" "$WORK/stderr.log" | sed 's/^[0-9/]* [0-9:]* //'
stop
: >"$WORK/stderr.log"
start

python3 - "$WORK/mavrel.db" "$BASE" <<'PY'
import statistics, subprocess, sys, urllib.parse

db, base = sys.argv[1], sys.argv[2]
RUNS = 5

def median_ms(samples):
    return statistics.median(samples) * 1000

def api_ms(path):
    out = []
    for run in range(RUNS):
        fresh = path + ("&" if "?" in path else "?") + f"_={run}"
        t = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{time_total}", base + fresh],
                           check=True, capture_output=True, text=True).stdout
        out.append(float(t))
    return median_ms(out)

def shell_ms(sql):
    out = []
    for _ in range(RUNS):
        text = subprocess.run(["sqlite3", db], input=".timer on\n" + sql, check=True,
                              capture_output=True, text=True).stdout
        out.append(sum(float(line.split()[3]) for line in text.splitlines()
                       if line.startswith("Run Time:")))
    return median_ms(out)

COLS = "id, type, amount, category_id, note, happened_at, created_at, updated_at"
SUMS = ("COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0)")

def like(text):
    return "note LIKE '%" + text.replace("'", "''") + "%'"

def listing(where, size=50):
    return (f"SELECT COUNT(*) FROM transactions WHERE {where};\n"
            f"SELECT {COLS} FROM transactions WHERE {where} "
            f"ORDER BY happened_at DESC, id DESC LIMIT {size};\n")

def monthly(where="1"):
    return (f"SELECT substr(happened_at, 1, 7) AS m, {SUMS}, COUNT(*) FROM transactions "
            f"WHERE {where} GROUP BY m ORDER BY m;\n")

YEAR = "happened_at >= '2024-01-01T00:00:00+08:00' AND happened_at <= '2024-12-31T23:59:59+08:00'"
q = urllib.parse.quote
cases = [
    ("list q=3+ chars (午餐 超, ~0.1%)", "/api/transactions?q=" + q("午餐 超"), listing(like("午餐 超")), 20),
    ("list q=3+ chars (Coffee, ~6%)", "/api/transactions?q=Coffee", listing(like("Coffee")), 20),
    ("list q=3+ chars (#1234, ~0.1%)", "/api/transactions?q=" + q("#1234"), listing(like("#1234")), 20),
    ("list q=1 char (餐, ~5%)", "/api/transactions?q=" + q("餐"), listing(like("餐")), 150),
    ("list q=2 chars (咖啡, ~6%)", "/api/transactions?q=" + q("咖啡"), listing(like("咖啡")), 150),
    ("list q=2 chars (zq, none)", "/api/transactions?q=zq", listing(like("zq")), 150),
    ("summary q=3+ chars (午餐 超)", "/api/statistics/summary?q=" + q("午餐 超"),
     f"SELECT {SUMS}, COUNT(*) FROM transactions WHERE {like('午餐 超')};\n", 20),
    ("summary q=3+ chars (Coffee, ~6%)", "/api/statistics/summary?q=Coffee",
     f"SELECT {SUMS}, COUNT(*) FROM transactions WHERE {like('Coffee')};\n", 20),
    ("summary q=1 char (餐)", "/api/statistics/summary?q=" + q("餐"),
     f"SELECT {SUMS}, COUNT(*) FROM transactions WHERE {like('餐')};\n", 150),
    ("list min_amount..max_amount (1 fen wide)", "/api/transactions?min_amount=250000&max_amount=250000",
     listing("amount >= 250000 AND amount <= 250000"), None),
    ("monthly, all time", "/api/statistics/monthly", monthly(), None),
    ("monthly, 2024", "/api/statistics/monthly?start=2024-01-01&end=2024-12-31", monthly(YEAR), None),
    ("monthly, 2024, type=income", "/api/statistics/monthly?start=2024-01-01&end=2024-12-31&type=income",
     monthly(YEAR + " AND type='income'"), None),
    ("monthly, all time, q=Coffee", "/api/statistics/monthly?q=Coffee", monthly(like("Coffee")), None),
]
print(f"== median of {RUNS}: ours beside the plain SQL in the sqlite3 shell")
print(f"{'request':44} {'ours ms':>9} {'sqlite3 ms':>11} {'goal ms':>8}")
for name, path, sql, goal in cases:
    ours = api_ms(path)
    shell = shell_ms(sql)
    print(f"{name:44} {ours:9.1f} {shell:11.1f} {goal if goal else '':>8}")
PY
