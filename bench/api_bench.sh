#!/usr/bin/env bash
# Throughput of the API on loopback against 100,000 entries, and the cost of
# the CSV export beside the sqlite3 shell writing the same rows.
#
#   bash bench/api_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel DURATION=10s bash bench/api_bench.sh
#
# Needs wrk, hyperfine, curl and sqlite3. Uses port 18080: nothing else may
# listen there while it runs. Build the executable as Release first.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
DURATION="${DURATION:-10s}"
CONNECTIONS="${CONNECTIONS:-16}"
ROWS=100000
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-bench wrk hyperfine curl sqlite3

# First start creates the schema; the entries go in through the shell.
start "$WORK"
stop
sqlite3 "$WORK/mavrel.db" <<SQL
pragma journal_mode=wal;
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2024-01-01T00:00:00+08:00', '2024-01-01T00:00:00+08:00'
  from generate_series(1, 20);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when value % 7 = 0 then 'income' else 'expense' end,
         100 + value % 50000, 1 + value % 20,
         case when value % 3 = 0 then '午饭, "加蛋"' else '' end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2023-01-01', '+' || (value * 900) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from generate_series(1, $ROWS);
SQL
start "$WORK"

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$PID/status"; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$PID/status"; }

echo "== CSV export of $ROWS entries"
echo 5 >"/proc/$PID/clear_refs"  # restart the peak-RSS count
before=$(rss_kb)
curl -fs -o "$WORK/export.csv" "$BASE/api/export/csv"
peak=$(hwm_kb)
echo "records: $(($(wc -l <"$WORK/export.csv") - 1)), bytes: $(wc -c <"$WORK/export.csv")"
echo "RSS before: ${before} kB, peak during export: ${peak} kB, growth: $((peak - before)) kB"
SQL_ROWS="select t.id, case t.type when 'income' then '收入' else '支出' end, printf('%.2f', t.amount / 100.0),
  c.name, t.note, replace(substr(t.happened_at, 1, 19), 'T', ' '), replace(substr(t.created_at, 1, 19), 'T', ' ')
  from transactions t left join categories c on c.id = t.category_id
  order by t.happened_at desc, t.id desc"
hyperfine --warmup 1 --runs 10 --style basic \
  -n "GET /api/export/csv" "curl -fs -o /dev/null $BASE/api/export/csv" \
  -n "sqlite3 -csv (same rows)" "sqlite3 -csv '$WORK/mavrel.db' \"$SQL_ROWS\" >/dev/null"

cat >"$WORK/post.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"type":"expense","amount":1250,"category_id":3,"note":"bench","happened_at":"2024-05-01T12:30:00+08:00"}'
LUA

declare -A RPS
run() {
  local name="$1"; shift
  local out
  out="$(wrk -t1 -c"$CONNECTIONS" -d"$DURATION" "$@")"
  RPS[$name]="$(awk '/^Requests\/sec/ {print $2}' <<<"$out")"
  local p50 p99
  p50="$(awk '$1 == "Latency" {print $2; exit}' <<<"$out")"
  printf '%-45s %10s req/s   (mean latency %s)\n' "$name" "${RPS[$name]}" "$p50"
}

echo "== wrk: $CONNECTIONS connections, $DURATION each"
run "GET /" "$BASE/"
run "GET /api/transactions?page=1&size=15" "$BASE/api/transactions?page=1&size=15"
run "GET /api/statistics/summary" "$BASE/api/statistics/summary"
run "POST /api/transactions" -s "$WORK/post.lua" "$BASE/api/transactions"

echo "== read endpoints against GET / (goal: at least 50%)"
for name in "GET /api/transactions?page=1&size=15" "GET /api/statistics/summary"; do
  awk -v a="${RPS[$name]}" -v b="${RPS[GET /]}" -v n="$name" 'BEGIN { printf "%-45s %5.1f%%\n", n, 100 * a / b }'
done
