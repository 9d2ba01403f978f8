#!/usr/bin/env bash
# The restore of a backup of 1,000,000 entries through POST /api/restore on
# a running server, while one client keeps reading the list: the time of
# the restore beside the goal (10 s) and beside its floor in the same run,
# and how the reader's answers went (200, 503, other). The floor is what
# the bare sqlite3 shell takes for the same work: copy the file, check it
# (integrity_check), build the derived indexes, day totals and note index,
# and write the result once with a sync. RUNS restores (3), each into a
# fresh server, then the medians.
#
#   bash bench/restore_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 RUNS=1 bash bench/restore_bench.sh
#
# Needs curl and sqlite3. Uses port 18080: run it in its own network
# namespace (unshare -n bash -c 'ip link set lo up; bash bench/restore_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
RUNS="${RUNS:-3}"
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

ms() { echo $((($(date +%s%N) - $1) / 1000000)); }

# The floor: the bare sqlite3 shell's copy, check, build and synced write.
floor() {
  local from copy check build sync
  rm -f "$WORK/floor.db" "$WORK/floor-synced.db"
  from=$(date +%s%N)
  cp "$WORK/backup.db" "$WORK/floor.db"
  copy=$(ms "$from")
  from=$(date +%s%N)
  sqlite3 "$WORK/floor.db" 'PRAGMA integrity_check(1)' >/dev/null
  check=$(ms "$from")
  from=$(date +%s%N)
  sqlite3 "$WORK/floor.db" >/dev/null <<'SQL'
PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;
BEGIN;
CREATE INDEX floor_range ON transactions(happened_at, type, amount, category_id);
CREATE INDEX floor_category ON transactions(category_id, happened_at);
CREATE TABLE floor_days AS
  SELECT substr(happened_at, 1, 10) AS day, category_id, type, SUM(amount), COUNT(*)
  FROM transactions GROUP BY 1, 2, 3;
CREATE VIRTUAL TABLE floor_notes USING fts5(
  note, content='transactions', content_rowid='id', tokenize='trigram');
INSERT INTO floor_notes(floor_notes) VALUES ('rebuild');
COMMIT;
SQL
  build=$(ms "$from")
  from=$(date +%s%N)
  dd if="$WORK/floor.db" of="$WORK/floor-synced.db" bs=4M conv=fsync status=none
  sync=$(ms "$from")
  FLOOR=$((copy + check + build + sync))
  FLOOR_PARTS="copy $copy, integrity_check $check, bare sqlite3 build $build, synced write $sync"
}

# The reader: one request after another until told to stop.
reader() {
  while [[ ! -e "$WORK/stop" ]]; do
    curl -s -o /dev/null -w '%{http_code}\n' "$BASE/api/transactions?page_size=20" || echo 000
  done >"$WORK/codes"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for run in $(seq "$RUNS"); do
  rm -rf "$WORK/server" "$WORK/stop"
  start "$WORK/server"
  curl -fs -o /dev/null -X POST -H 'Content-Type: application/json' \
    -d '{"name":"餐饮","type":"expense"}' "$BASE/api/categories"
  reader &
  READER=$!

  if [[ "$run" == 1 ]]; then
    from=$(date +%s%N)
    curl -s -o "$WORK/answer" -X POST --data-binary "@$WORK/backup.db" \
      "$BASE/api/restore/preview"
    echo "preview: $(ms "$from") ms: $(cat "$WORK/answer")"
  fi

  from=$(date +%s%N)
  status=$(curl -s -o "$WORK/answer" -w '%{http_code}' -X POST --data-binary "@$WORK/backup.db" \
    "$BASE/api/restore")
  took=$(ms "$from")
  touch "$WORK/stop"
  wait "$READER"
  total=$(curl -s "$BASE/api/transactions?page_size=1" | grep -o '"total":[0-9]*')
  stop
  floor
  echo "run $run: restore measured $took ms vs goal 10000 ms (floor $FLOOR ms, same run:" \
    "$FLOOR_PARTS), status $status, after: $total"
  echo "  reader: $(grep -c '^200$' "$WORK/codes" || true) × 200," \
    "$(grep -c '^503$' "$WORK/codes" || true) × 503," \
    "$(grep -vc '^\(200\|503\)$' "$WORK/codes" || true) other"
  echo "$took" >>"$WORK/took"
  echo "$FLOOR" >>"$WORK/floors"
done
echo "median of $RUNS: restore $(median <"$WORK/took") ms vs goal 10000 ms" \
  "(floor $(median <"$WORK/floors") ms)"
