#!/usr/bin/env bash
# Accounts at scale, side by side in one run: 1,000,000 entries over ten
# years up to today, spread over 6 accounts, plus 50,000 transfers between
# them; and the same entries in a second file without accounts.
#
# - Each new read right after a write (a new entry through the API before
#   every request), median of 11: the accounts with their balances, one
#   balance at a date, net worth over the 10 years, and the requests of an
#   account's page (its entries, transfers and adjustments, page 1).
#   Goal: at most 10 ms each. Floor: GET / on the same server; beside it the
#   plain SQL of the same answer over the rows in the sqlite3 shell.
# - The all-time summary and the list (page 1, no filter) with accounts
#   against the same on the file without accounts, each right after a write
#   and read once more (nothing kept answering it), 21 reads in each of
#   alternating rounds; a ratio is the median of the rounds'. Goal: within
#   10 %.
# - POST /api/transfers with 8 clients (wrk) against bare INSERTs into
#   transfers (their triggers firing) at the program's durability (WAL,
#   synchronous FULL, one commit per row), by 8 processes and by one, in
#   alternating rounds. Goal: >= 0.8x.
#
#   bash bench/accounts_bench.sh            # uses build/mavrel
#   MAVREL_EXE=path/to/mavrel ROWS=100000 ROUNDS=1 bash bench/accounts_bench.sh
#
# Needs wrk, curl, sqlite3 and python3. Uses port 18080: run it where
# nothing else listens there (for example in its own network namespace:
# unshare -n bash -c 'ip link set lo up; bash bench/accounts_bench.sh').
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
ROWS="${ROWS:-1000000}"
TRANSFERS="${TRANSFERS:-50000}"
BASE=http://127.0.0.1:18080
export TZ=Asia/Shanghai

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-accounts-bench wrk curl sqlite3 python3

# Ten years up to today, one entry every ~5 minutes, the same in both files:
# nothing random, so the two hold the same rows.
FIRST_DAY="$(date -d '10 years ago' +%Y-%m-%d)"
SPAN=$(($(date +%s) - $(date -d "$FIRST_DAY" +%s)))
echo "== filling $ROWS entries from $FIRST_DAY (load: $(cut -d' ' -f1-3 /proc/loadavg))"
mkdir -p "$WORK/plain" "$WORK/accounts"
sqlite3 "$WORK/plain/mavrel.db" >/dev/null <<SQL
pragma journal_mode=wal;
.read "$ROOT/e2e/fixtures/original-schema.sql"
begin;
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2014-01-01T00:00:00+08:00', '2014-01-01T00:00:00+08:00'
  from generate_series(1, 50);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when c % 5 = 0 then 'income' else 'expense' end, 100 + value * 7919 % 50000, c,
         case when value % 3 = 0 then '午饭' else '' end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '$FIRST_DAY', '+' || (value * $SPAN / $ROWS) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from (select value, 1 + value % 50 as c from generate_series(1, $ROWS));
commit;
SQL

# The first start builds the derived tables; the accounts' file is a copy
# of the result, with 6 accounts made through the API.
START_TRIES=2400 start "$WORK/plain"
stop
sqlite3 "$WORK/plain/mavrel.db" ".backup '$WORK/accounts/mavrel.db'"
START_TRIES=2400 start "$WORK/accounts"
for account in '"name":"现金","kind":"cash","opening_balance":50000' \
  '"name":"银行卡","kind":"bank","opening_balance":50000000' \
  '"name":"信用卡","kind":"credit","credit_limit":5000000,"statement_day":5,"due_day":22' \
  '"name":"支付宝","kind":"ewallet","opening_balance":1000000' \
  '"name":"微信零钱","kind":"ewallet"' \
  '"name":"储蓄卡","kind":"bank","opening_balance":20000000'; do
  curl -fs -o /dev/null -X POST "$BASE/api/accounts" -d "{$account}"
done
stop

# Every entry on one of the accounts, and the transfers between two
# different ones, through the shell with every trigger firing.
echo "== $ROWS entries on 6 accounts, $TRANSFERS transfers (load: $(cut -d' ' -f1-3 /proc/loadavg))"
began=$(date +%s)
sqlite3 "$WORK/accounts/mavrel.db" >/dev/null <<SQL
pragma journal_mode=wal;
begin;
insert into entry_accounts (transaction_id, account_id) select id, 1 + id % 6 from transactions;
insert into transfers (from_account_id, to_account_id, amount, fee_transaction_id, note,
                       happened_at, created_at, updated_at)
  select 1 + value % 6, 1 + (value + 1 + value % 5) % 6, 1000 + value * 104729 % 500000, NULL,
         case when value % 4 = 0 then '还款' else '' end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '$FIRST_DAY', '+' || (value * $SPAN / $TRANSFERS + 97) || ' seconds'),
         '2024-06-01T09:00:00+08:00', '2024-06-01T09:00:00+08:00'
  from generate_series(1, $TRANSFERS);
commit;
SQL
echo "  side rows and transfers written in $(($(date +%s) - began)) s"

python3 "$ROOT/bench/accounts_bench.py" --exe "$EXE" --work "$WORK" --first-day "$FIRST_DAY" \
  --rounds "${ROUNDS:-4}" --duration "${DURATION:-5}"
