#!/usr/bin/env bash
# Import of 100,000 rows under 50 rules: the preview and the import of this
# program's own export and of an Alipay-like bill, beside the sqlite3 shell's
# .import of the same rows, with the server's peak memory. Goals: preview
# ≤ 1.5 s, import ≤ 4 s, peak memory growth ≤ 8x the file.
#
#   bash bench/import_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel bash bench/import_bench.sh
#
# Needs curl and sqlite3. Uses port 18080: nothing else may listen there
# while it runs (run it in its own network namespace: unshare -n). Build the
# executable as Release first.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS=100000
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-import-bench curl sqlite3

# The export file comes from the program itself: entries written through
# the shell, exported over HTTP.
start "$WORK/source"
stop
sqlite3 "$WORK/source/mavrel.db" <<SQL
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2024-01-01T00:00:00+08:00', '2024-01-01T00:00:00+08:00'
  from generate_series(1, 20);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when value % 5 = 0 then 'income' else 'expense' end,
         100 + value % 50000, 1 + value % 20,
         case when value % 3 = 0 then '午饭, "加蛋"' else '便利店 矿泉水 ' || value end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2020-01-01', '+' || (value * 900) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from generate_series(1, $ROWS);
SQL
start "$WORK/source"
curl -fs -o "$WORK/export.csv" "$BASE/api/export/csv"
stop

# An Alipay-like bill of as many rows: information lines, header, rows,
# closing lines.
{
  printf '支付宝交易明细查询\n账号:[bench@example.com]\n'
  printf -- '---------------------------------交易明细列表------------------------------------\n'
  printf '交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,商家订单号,备注,\n'
  sqlite3 "$WORK/source/mavrel.db" "select strftime('%Y-%m-%d %H:%M:%S', happened_at) || ',分类' || category_id ||
      ',商户' || (id % 977) || ',m***@example.com,商品' || id || ',' ||
      case type when 'income' then '收入' else '支出' end || ',' || printf('%.2f', amount / 100.0) ||
      ',余额宝,交易成功,2024' || id || ',T' || id || ',,'
    from transactions order by happened_at desc, id desc"
  printf -- '------------------------------------------------------------------------------------\n'
  printf '共%d笔记录\n导出时间:[2024-06-01 10:00:00]\n' "$ROWS"
} >"$WORK/alipay.csv"

seconds() {  # seconds METHOD PATH FILE: wall time of one POST with FILE as body
  curl -fs -o "$WORK/answer.json" -w '%{time_total}' -X "$1" \
    -H 'Content-Type: text/csv; charset=utf-8' --data-binary "@$3" "$BASE$2"
}
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$PID/status"; }
# The server's own CPU seconds (user + system) so far: on a machine shared
# with other work the wall time varies, this does not.
cpu_s() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15) / hz}' "/proc/$PID/stat"; }
timed() {  # timed LABEL METHOD PATH FILE: wall and server CPU time of one request
  local before after wall
  before=$(cpu_s)
  wall=$(seconds "$2" "$3" "$4")
  after=$(cpu_s)
  echo "$1: ${wall} s wall, $(echo "$before $after" | awk '{printf "%.2f", $2 - $1}') s server CPU"
}
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$PID/status"; }
post_json() {  # post_json PATH BODY: the answer of one JSON POST
  curl -fs -X POST -H 'Content-Type: application/json' --data-binary "$2" "$BASE$1"
}
add_rules() {  # 50 rules: 49 that every row is tried against in vain, the last matching a few
  local category
  category=$(post_json /api/categories '{"name":"规则分类","type":"expense"}' |
    sed 's/^{"id":\([0-9]*\).*/\1/')
  for i in $(seq 1 49); do
    post_json /api/rules "{\"field\":\"counterparty\",\"op\":\"contains\",\"text\":\"无此商户$i\",\"category_id\":$category}" >/dev/null
  done
  post_json /api/rules "{\"field\":\"note\",\"op\":\"starts_with\",\"text\":\"商户97 \",\"category_id\":$category}" >/dev/null
}

for layout in export:1 alipay:4; do
  name=${layout%%:*}
  header_lines=${layout##*:}
  file="$WORK/$name.csv"
  echo "== $name: $(($(wc -l <"$file"))) lines, $(wc -c <"$file") bytes"
  start "$WORK/into-$name"
  add_rules
  echo 5 >"/proc/$PID/clear_refs"
  before=$(rss_kb)
  timed "preview (goal ≤ 1.5 s)" POST /api/import/preview "$file"
  echo "  answer: $(wc -c <"$WORK/answer.json") bytes"
  timed "import (goal ≤ 4 s)" POST /api/import "$file"
  echo "  answer: $(cat "$WORK/answer.json")"
  peak=$(hwm_kb)
  echo "RSS before: ${before} kB, peak: ${peak} kB, growth: $((peak - before)) kB" \
       "($(( (peak - before) * 1024 / $(wc -c <"$file") ))x the file)"
  timed "the same file again (all duplicates)" POST /api/import "$file"
  echo "  answer: $(cat "$WORK/answer.json")"
  stop
  # The shell's .import makes a table of text columns from the rows (the
  # bill's closing lines come out as warnings).
  start_ns=$(date +%s%N)
  sqlite3 "$WORK/shell-$name.db" ".import --csv --skip $header_lines $file t" 2>/dev/null || true
  end_ns=$(date +%s%N)
  echo "sqlite3 .import of the same file: $(( (end_ns - start_ns) / 1000000 )) ms," \
       "$(sqlite3 "$WORK/shell-$name.db" 'select count(*) from t') rows"
done
