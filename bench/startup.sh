#!/usr/bin/env bash
# Start-up cost of the executable: time from launch until 127.0.0.1:18080
# accepts connections (a fresh database each run), resident memory when idle
# after one page load, and the size of the executable.
#
#   bash bench/startup.sh               # uses build/mavrel, 20 runs
#   MAVREL_EXE=path/to/mavrel RUNS=50 bash bench/startup.sh
#   MAVREL_EXE=build-win/mavrel.exe MAVREL_LAUNCHER=wine bash bench/startup.sh
#
# Uses port 18080: nothing else may listen there while it runs.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
EXE="$(realpath "${MAVREL_EXE:-$ROOT/build/mavrel}")"
RUNS="${RUNS:-20}"
# Wine starts the program in place, so $! is still the program itself.
LAUNCHER=(${MAVREL_LAUNCHER:-})
export WINEDEBUG="${WINEDEBUG:--all}"

port_open() { (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null; }

if port_open; then
  echo "port 18080 is taken; stop the other server first" >&2
  exit 1
fi

WORK="$(mktemp -d /tmp/mavrel-startup-XXXXXX)"
PID=""
cleanup() {
  if [[ -n "$PID" ]]; then kill -INT "$PID" 2>/dev/null || true; wait "$PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts a fresh copy directly (so $PID is the program itself) and sets
# ELAPSED_US to the time until the port accepts.
start_copy() {
  rm -rf "$WORK/run" && mkdir "$WORK/run" && cp "$EXE" "$WORK/run/$(basename "$EXE")"
  local t0 t1
  # The log exists before the launch: the shell opens the redirection only
  # in the child, after the polling below may have begun.
  : >"$WORK/run/log"
  t0=$(date +%s%N)
  "${LAUNCHER[@]}" "$WORK/run/$(basename "$EXE")" 2>>"$WORK/run/log" &
  PID=$!
  # The start line is written once the listener is open; the port check
  # then confirms it accepts.
  until grep -q 'Mavrel已启动' "$WORK/run/log" && port_open; do
    if ! kill -0 "$PID" 2>/dev/null; then
      cat "$WORK/run/log" >&2
      exit 1
    fi
    sleep 0.001
  done
  t1=$(date +%s%N)
  ELAPSED_US=$(((t1 - t0) / 1000))
}

stop_copy() {
  kill -INT "$PID"
  wait "$PID" || true
  PID=""
}

times=()
for ((i = 0; i < RUNS; i++)); do
  start_copy
  times+=("$ELAPSED_US")
  stop_copy
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
pick() { echo "$sorted" | awk -v n="$1" 'NR == n {printf "%.1f", $1 / 1000}'; }

start_copy
curl -s -o /dev/null http://127.0.0.1:18080/
sleep 1
rss_kb=$(awk '/^VmRSS:/ {print $2}' "/proc/$PID/status")
threads=$(awk '/^Threads:/ {print $2}' "/proc/$PID/status")
stop_copy

size=$(stat -c %s "$EXE")
echo "start until accepting ($RUNS runs): median $(pick $(((RUNS + 1) / 2))) ms, min $(pick 1) ms, max $(pick "$RUNS") ms"
echo "idle resident memory: $rss_kb KiB ($threads threads)"
echo "executable size: $size bytes"
