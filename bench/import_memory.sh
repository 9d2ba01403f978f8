#!/usr/bin/env bash
# The server's peak memory (VmHWM) for hostile import bodies, each posted to
# a fresh server: a 60 MiB line of empty cells, a 16 MiB one, a million tiny
# rows, 64 MiB of short rows that all differ (previewed and imported), 64 MiB
# of rows that are all left out, as many that cannot be read (each reason
# its own), and a chunked body past the 64 MiB limit.
# Goal: VmHWM within 8x the body and under 600 MB. ONLY=text runs only the
# cases whose name holds the text.
#
#   unshare -n bash -c 'ip link set lo up; bash bench/import_memory.sh'
#   MAVREL_EXE=path/to/mavrel bash bench/import_memory.sh
#
# Needs curl and python3. Uses port 18080: run it in its own network
# namespace as above.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
BASE=http://127.0.0.1:18080
export MAVREL_NO_BROWSER=1

source "$(dirname "$0")/lib.sh"
bench_setup mavrel-import-memory curl python3

python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
mib = 1024 * 1024
def write(name, data):
    with open(f"{work}/{name}", "wb") as f:
        f.write(data)
write("cells60", b"a," * (30 * mib))
write("cells16", b"a," * (8 * mib))
write("tiny1m", b"".join(b"2024-01-01 00:00:%02d,%d\n" % (i % 60, 1 + i % 997) for i in range(1_000_000)))
# Short rows that all differ, so that every one is remembered as seen.
rows, size, n = [], 0, 0
while size < 64 * mib - 20:
    n += 1
    line = b"2024/1/1,%d\n" % n
    rows.append(line)
    size += len(line)
write("short64", b"".join(rows))
zero = b"2024/1/1,0\n"
write("zero64", zero * (64 * mib // len(zero) - 1))
# Unreadable amounts, each quoted in its own reason.
rows, size, n = [], 0, 0
while size < 64 * mib - 20:
    n += 1
    line = b"2024/1/1,a%d\n" % n
    rows.append(line)
    size += len(line)
write("unreadable64", b"".join(rows))
write("chunked65", b"x" * (65 * mib))
PY

# run NAME PATH-AND-QUERY FILE [curl options...]: posts FILE to a fresh
# server and prints the answer's status and size beside the peak memory.
run() {
  local name="$1" target="$2" file="$3"
  shift 3
  [[ "$name" == *"${ONLY:-}"* ]] || return 0
  rm -rf "$WORK/server"
  start "$WORK/server"
  local out
  out="$(curl -s -o "$WORK/answer" -w '%{http_code}' -X POST --data-binary "@$WORK/$file" \
    -H 'Content-Type: text/csv' "$@" "$BASE$target")"
  local hwm
  hwm="$(awk '/VmHWM/ {print $2}' "/proc/$PID/status")"
  stop
  printf '%-28s body %6.1f MB  status %s  answer %9d B  VmHWM %6.1f MB  (%4.1fx body)\n' \
    "$name" "$(($(stat -c %s "$WORK/$file") / 1000))e-3" "$out" "$(stat -c %s "$WORK/answer")" \
    "${hwm}e-3" "$(python3 -c "print($hwm * 1024 / $(stat -c %s "$WORK/$file"))")"
}

ROLES='columns=time,amount'
run "60 MiB line of a," "/api/import/preview" cells60
run "16 MiB line of a," "/api/import/preview" cells16
run "1,000,000 tiny rows preview" "/api/import/preview?$ROLES" tiny1m
run "1,000,000 tiny rows import" "/api/import?$ROLES" tiny1m
run "64 MiB short rows preview" "/api/import/preview?$ROLES" short64
run "64 MiB short rows import" "/api/import?$ROLES" short64
run "64 MiB rows all left out" "/api/import/preview?$ROLES" zero64
run "64 MiB rows each unreadable" "/api/import/preview?$ROLES" unreadable64
run "65 MiB chunked" "/api/import/preview" chunked65 -H 'Transfer-Encoding: chunked'
