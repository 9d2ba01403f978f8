#!/usr/bin/env bash
# The restore of a backup of 1,000,000 entries through POST /api/restore on
# a running server, while one client keeps reading the list: the time of
# the restore, and how the reader's answers went (200, 503, other).
#
#   bash bench/restore_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 bash bench/restore_bench.sh
#
# Needs curl and sqlite3. Uses port 18080: run it in its own network
# namespace (unshare -n bash -c 'ip link set lo up; bash bench/restore_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-restore-bench curl sqlite3

# The backup: a file of the earlier schema, as an older version wrote it,
# so the restore also builds every derived table.
echo "== filling a backup of $ROWS entries"
sqlite3 "$WORK/backup.db" <<SQL
.read "$ROOT/e2e/fixtures/original-schema.sql"
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2022-01-01T00:00:00+08:00', '2022-01-01T00:00:00+08:00'
  from generate_series(1, 50);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when c % 5 = 0 then 'income' else 'expense' end, 100 + abs(random()) % 500000, c,
         '备注 #' || (value % 10000),
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2022-01-01', '+' || (value * 94608000 / $ROWS) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from (select value, 1 + abs(random()) % 50 as c from generate_series(1, $ROWS));
SQL
ls -l "$WORK/backup.db" | awk '{printf "backup file: %.1f MiB\n", $5 / 1048576}'

start "$WORK/server"
curl -fs -o /dev/null -X POST -H 'Content-Type: application/json' \
  -d '{"name":"餐饮","type":"expense"}' "$BASE/api/categories"

# The reader: one request after another until told to stop.
reader() {
  while [[ ! -e "$WORK/stop" ]]; do
    curl -s -o /dev/null -w '%{http_code}\n' "$BASE/api/transactions?page_size=20" || echo 000
  done >"$WORK/codes"
}
reader &
READER=$!

from=$(date +%s%N)
curl -s -o "$WORK/answer" -w '%{http_code}' -X POST --data-binary "@$WORK/backup.db" \
  "$BASE/api/restore/preview" >/dev/null
to=$(date +%s%N)
echo "preview: $(((to - from) / 1000000)) ms: $(cat "$WORK/answer")"

from=$(date +%s%N)
status=$(curl -s -o "$WORK/answer" -w '%{http_code}' -X POST --data-binary "@$WORK/backup.db" \
  "$BASE/api/restore")
to=$(date +%s%N)
touch "$WORK/stop"
wait "$READER"
echo "restore: $(((to - from) / 1000000)) ms, status $status: $(cat "$WORK/answer")"
echo "reader: $(grep -c '^200$' "$WORK/codes" || true) × 200," \
  "$(grep -c '^503$' "$WORK/codes" || true) × 503," \
  "$(grep -vc '^\(200\|503\)$' "$WORK/codes" || true) other"
echo "after: $(curl -s "$BASE/api/transactions?page_size=1" | grep -o '"total":[0-9]*')"
