#!/usr/bin/env bash
# Recurring entries at 1,000,000 entries:
# - GET /api/recurring/upcoming?days=400 with 100 rules (10 daily, 20
#   weekly, 50 monthly, 20 yearly), each request right after a write
#   (POST /api/transactions); median of 9 single requests (curl).
# - The catch-up at start of 100 daily rules that missed 365 days (36,500
#   entries, one transaction per rule), as the server logs it, beside its
#   floor: the same rows (the entries and the records of their dates)
#   written by the sqlite3 shell on a copy of the same file, through the same
#   triggers, in 100 transactions of one INSERT ... SELECT each.
# Goals: upcoming <= 10 ms, catch-up <= 2 s.
#
#   bash bench/recurring_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 bash bench/recurring_bench.sh
#
# Needs curl and sqlite3. Uses port 18080: run it where nothing else
# listens there (unshare -n bash -c 'ip link set lo up; bash bench/recurring_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
BASE=http://127.0.0.1:18080

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-recurring-bench curl sqlite3 python3
cp "$EXE" "$WORK/mavrel"

echo "== filling $ROWS entries"
sqlite3 "$WORK/mavrel.db" <<SQL
pragma journal_mode=wal;
.read "$ROOT/e2e/fixtures/original-schema.sql"
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, 'expense', value, '', '2022-01-01T00:00:00+08:00', '2022-01-01T00:00:00+08:00'
  from generate_series(1, 50);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select 'expense', 100 + abs(random()) % 500000, 1 + value % 50, '流水 #' || value,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2016-01-01', '+' || (value * 315360000 / $ROWS) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from generate_series(1, $ROWS);
SQL

today() { python3 -c "import datetime,sys; print(datetime.date.today() + datetime.timedelta(days=int(sys.argv[1])))" "$1"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

start "$WORK"
echo "== 100 rules"
tomorrow="$(today 1)"
for n in $(seq 1 100); do
  if ((n <= 10)); then unit=day; elif ((n <= 30)); then unit=week; elif ((n <= 80)); then unit=month; else unit=year; fi
  curl -fs -o /dev/null -X POST "$BASE/api/recurring" -d "{\"type\":\"expense\",\"amount\":$((n * 100)),
    \"category_id\":$((1 + n % 50)),\"note\":\"规则 $n\",\"start_date\":\"$tomorrow\",\"unit\":\"$unit\"}"
done
items="$(curl -fs "$BASE/api/recurring/upcoming?days=400" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))')"
times=()
for i in $(seq 1 9); do
  curl -fs -o /dev/null -X POST "$BASE/api/transactions" \
    -d "{\"type\":\"expense\",\"amount\":$((100 + i)),\"category_id\":1,\"note\":\"写入 $i\"}"
  times+=("$(curl -fs -o /dev/null -w '%{time_total}' "$BASE/api/recurring/upcoming?days=400")")
done
ms="$(printf '%s\n' "${times[@]}" | median | awk '{printf "%.2f", $1 * 1000}')"
echo "upcoming?days=400, 100 rules, $items dates, right after a write: median $ms ms (goal <= 10 ms)"
stop

echo "== catch-up of 100 daily rules missing 365 days"
first="$(today -364)"
sqlite3 "$WORK/mavrel.db" "delete from recurring_rules;
  insert into recurring_rules(type, amount, category_id, account_id, note, start_date, every, unit,
    end_date, count, mode, time_of_day, created_at, updated_at)
  select 'expense', 100 + value, 1 + value % 50, NULL, '补记 ' || value, '$first', 1, 'day', NULL, NULL,
         'auto', '09:00', '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z' from generate_series(1, 100);"
: >"$WORK/stderr.log"
cp "$WORK/mavrel.db" "$WORK/floor.db"
# The copy's pages go to disk now, not under the catch-up's commits.
sync
start "$WORK"
for _ in $(seq 600); do
  if grep -q '\[周期记账\] 已补记' "$WORK/stderr.log"; then break; fi
  sleep 0.1
done
grep '\[周期记账\]' "$WORK/stderr.log"
stop
echo "entries now: $(sqlite3 "$WORK/mavrel.db" 'select count(*) from transactions')"

# The floor: per rule, one transaction of two statements, as the server
# runs with foreign keys on and every commit synced.
{
  echo "pragma foreign_keys=1; pragma synchronous=full;"
  for rule in $(sqlite3 "$WORK/floor.db" 'select id from recurring_rules order by id'); do
    cat <<SQL
begin immediate;
insert into transactions(type, amount, category_id, note, happened_at, created_at, updated_at)
  select type, amount, category_id, note, date(start_date, '+' || value || ' days') || 'T09:00:00+08:00',
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from recurring_rules, generate_series(0, 364) where id = $rule;
insert into recurring_occurrences(rule_id, date, state, txn_id)
  select $rule, date('$first', '+' || (value - last_insert_rowid() + 364) || ' days'), 'written', value
  from generate_series(last_insert_rowid() - 364, last_insert_rowid());
commit;
SQL
  done
} >"$WORK/floor.sql"
sync
begun=$(date +%s%N)
sqlite3 "$WORK/floor.db" <"$WORK/floor.sql"
floor_ms=$((($(date +%s%N) - begun) / 1000000))
took="$(grep -o '用时 [0-9]* ms' "$WORK/stderr.log" | grep -o '[0-9]*')"
echo "catch-up of 36,500 entries: $took ms (goal <= 2000 ms; floor, the same rows by sqlite3: $floor_ms ms," \
  "$(sqlite3 "$WORK/floor.db" 'select count(*) from recurring_occurrences') dates)"
