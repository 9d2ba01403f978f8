# Shared by the benchmark scripts that start the real server.
# bench_setup PREFIX TOOL...: checks that each tool is installed and that
# port 18080 is free, makes the scratch folder $WORK (removed on exit).
# start DIR runs DIR/mavrel (a copy of $EXE put there first if it has none)
# and waits until it answers (START_TRIES times 50 ms, 200 unless set: the
# first start on a large file builds its derived tables first); stop ends
# the server whose PID is in $PID.

bench_setup() {
  local prefix="$1" tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
  done
  if (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null; then
    echo "port 18080 is taken; stop the other server first" >&2
    exit 1
  fi
  WORK="$(mktemp -d "/tmp/$prefix-XXXXXX")"
  PID=""
  trap 'stop; rm -rf "$WORK"' EXIT
}

stop() {
  if [[ -n "$PID" ]]; then
    kill -INT "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
    PID=""
  fi
}

start() {
  local dir="$1"
  if [[ ! -x "$dir/mavrel" ]]; then
    mkdir -p "$dir"
    cp "$EXE" "$dir/mavrel"
  fi
  MAVREL_NO_BROWSER=1 "$dir/mavrel" 2>>"$dir/stderr.log" &
  PID=$!
  for _ in $(seq "${START_TRIES:-200}"); do
    if curl -fs -o /dev/null "http://127.0.0.1:18080/api/categories"; then return; fi
    sleep 0.05
  done
  echo "mavrel did not start" >&2
  cat "$dir/stderr.log" >&2
  exit 1
}
