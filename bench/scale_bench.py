#!/usr/bin/env python3
"""Figures of the program at 10,000, 100,000 and 1,000,000 entries, each
beside its goal and a reference taken in the same run (the same SQL over the
rows in the sqlite3 shell, GET / on the same server, bare INSERTs into the
same file):

  - 1M entries: a single request to every read endpoint right after a write
    (median of 5), beside the plain SQL of the same answer in sqlite3;
  - 100k entries: wrk throughput of the read endpoints as a share of GET /,
    the same request again (answered from what the server keeps) and one
    read from the file each time; p99 of list page 1 while another client
    hammers all-time statistics, each of its requests read from the file;
  - one month's summary at 10k, 100k and 1M entries of history;
  - POST /api/transactions beside bare INSERTs with the same durability
    (WAL, synchronous FULL), 1 and 8 clients;
  - the script over the wire and a second page load in Chromium.

The files hold one entry every five minutes up to 2024-12-31 (+08:00), 50
categories: a longer history for more entries, the same month for all.

    python3 bench/scale_bench.py            # uses build/mavrel
    python3 bench/scale_bench.py --exe path/to/mavrel --duration 10

Needs wrk, sqlite3 and, for the second page load, node and /usr/bin/chromium
(apt-get install -y wrk sqlite3 chromium). Uses port 18080: run it where
nothing else listens there (for example in `unshare -n`, after
`ip link set lo up`). Build the executable as Release first.
"""

import argparse
import http.client
import json
import multiprocessing
import os
import re
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HOST, PORT = "127.0.0.1", 18080
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MONTH = ("2024-12-01", "2024-12-31")
MONTH_BOUNDS = ("'2024-12-01T00:00:00+08:00'", "'2024-12-31T23:59:59+08:00'")
INSERT = ("INSERT INTO transactions(type,amount,category_id,note,happened_at,created_at,updated_at) "
          "VALUES(?,?,?,?,?,?,?)")
ENTRY = {"type": "expense", "amount": 1234, "category_id": 2, "note": "午饭",
         "happened_at": "2024-12-15T12:00:00+08:00"}

FILL = """
pragma journal_mode=wal;
begin;
insert into categories (name, type, sort_order, icon, created_at, updated_at)
  select '分类' || value, case when value % 5 = 0 then 'income' else 'expense' end, value, '',
         '2014-01-01T00:00:00+08:00', '2014-01-01T00:00:00+08:00'
  from generate_series(1, 50);
insert into transactions (type, amount, category_id, note, happened_at, created_at, updated_at)
  select case when c % 5 = 0 then 'income' else 'expense' end, 100 + value % 50000, c,
         case when value % 3 = 0 then '午饭, "加蛋"' else '' end,
         strftime('%Y-%m-%dT%H:%M:%S+08:00', '2024-12-31 23:55:00', '-' || ((value - 1) * 300) || ' seconds'),
         '2025-01-01T09:00:00+08:00', '2025-01-01T09:00:00+08:00'
  from (select value, 1 + value % 50 as c from generate_series(1, {rows}));
commit;
"""

# The plain SQL over the rows that gives each answer.
SELECT = ("SELECT id, type, amount, category_id, note, happened_at, created_at, updated_at "
          "FROM transactions")
CATEGORIES = ("SELECT id, name, type, parent_id, sort_order, icon, created_at, updated_at "
              "FROM categories ORDER BY type, sort_order, id")


def where(bounds):
    return f" WHERE happened_at>={bounds[0]} AND happened_at<={bounds[1]}" if bounds else ""


def totals_sql(bounds=None):
    return ("SELECT COALESCE(SUM(CASE WHEN type='income' THEN amount ELSE 0 END), 0), "
            "COALESCE(SUM(CASE WHEN type='income' THEN 0 ELSE amount END), 0), COUNT(*) "
            "FROM transactions" + where(bounds))


def by_category_sql(bounds=None):
    return ("SELECT g.category_id, g.total, g.n FROM (SELECT category_id, SUM(amount) AS total, "
            "COUNT(*) AS n, MAX(happened_at) AS newest FROM transactions" + where(bounds) +
            " GROUP BY category_id) AS g ORDER BY g.newest DESC, (SELECT MAX(t.id) FROM transactions AS t "
            "WHERE t.happened_at=g.newest AND t.category_id=g.category_id) DESC")


def page_sql(page, size, extra=""):
    return [f"SELECT COUNT(*) FROM transactions{extra}",
            f"{SELECT}{extra} ORDER BY happened_at DESC, id DESC LIMIT {size} OFFSET {(page - 1) * size}"]


MONTH_EXPENSE = where(MONTH_BOUNDS).replace(" WHERE ", " WHERE type='expense' AND ")
START, END = MONTH
# name, path, plain SQL
READS = [
    ("list page 1 (size 15)", "/api/transactions?page=1&size=15", page_sql(1, 15)),
    ("list page 2000 (size 50)", "/api/transactions?page=2000&size=50", page_sql(2000, 50)),
    ("list, type=expense, one month", f"/api/transactions?type=expense&start={START}&end={END}",
     page_sql(1, 50, MONTH_EXPENSE)),
    ("summary, all time", "/api/statistics/summary", [totals_sql()]),
    ("summary, one month", f"/api/statistics/summary?start={START}&end={END}",
     [totals_sql(MONTH_BOUNDS)]),
    ("by category, all time", "/api/statistics/by_category", [by_category_sql(), CATEGORIES]),
    ("by category, one month", f"/api/statistics/by_category?start={START}&end={END}",
     [by_category_sql(MONTH_BOUNDS), CATEGORIES]),
    ("categories", "/api/categories", [CATEGORIES]),
    ("one entry", "/api/transactions/500000", [f"{SELECT} WHERE id=500000"]),
]


class Server:
    """The executable in its own directory, started and stopped on demand."""

    def __init__(self, exe, directory):
        self.dir = directory
        self.exe = os.path.join(directory, "mavrel")
        shutil.copy(exe, self.exe)
        self.proc = None
        self.started_in = 0.0

    @property
    def db(self):
        return os.path.join(self.dir, "mavrel.db")

    def start(self):
        env = dict(os.environ, TZ="Asia/Shanghai")
        log = open(os.path.join(self.dir, "server.log"), "ab")
        began = time.monotonic()
        self.proc = subprocess.Popen([self.exe], cwd=self.dir, env=env, stdout=log, stderr=log)
        while time.monotonic() - began < 120:
            try:
                if request("GET", "/api/categories")[0] == 200:
                    self.started_in = time.monotonic() - began
                    return
            except OSError:
                time.sleep(0.02)
        raise RuntimeError("mavrel did not start; see " + os.path.join(self.dir, "server.log"))

    def stop(self):
        if self.proc:
            self.proc.send_signal(2)
            self.proc.wait(30)
            self.proc = None


def request(method, path, body=None, headers=None):
    """(status, headers, body bytes, seconds) of one request on a new connection."""
    conn = http.client.HTTPConnection(HOST, PORT, timeout=60)
    data = json.dumps(body).encode() if body is not None else None
    began = time.perf_counter()
    conn.request(method, path, body=data, headers=headers or {})
    resp = conn.getresponse()
    payload = resp.read()
    took = time.perf_counter() - began
    conn.close()
    return resp.status, {k.lower(): v for k, v in resp.getheaders()}, payload, took


def filled(exe, work, rows):
    """A started server over a file of `rows` entries."""
    directory = os.path.join(work, f"{rows}")
    os.makedirs(directory)
    server = Server(exe, directory)
    server.start()  # creates the schema
    server.stop()
    began = time.monotonic()
    subprocess.run(["sqlite3", server.db], input=FILL.format(rows=rows), text=True, check=True,
                   stdout=subprocess.DEVNULL)
    print(f"  filled {rows:,} entries in {time.monotonic() - began:.1f} s", flush=True)
    server.start()
    return server


def single(path):
    """Median ms of 5 requests, each right after a write."""
    times = []
    for _ in range(5):
        status = request("POST", "/api/transactions", ENTRY)[0]
        assert status == 201, status
        status, _, _, took = request("GET", path)
        assert status == 200, (path, status)
        times.append(took * 1000)
    return statistics.median(times)


def shell_ms(db, statements):
    """Median ms of 3 runs of `statements` in the sqlite3 shell (.timer)."""
    script = ".timer on\n" + "".join(s + ";\n" for s in statements) * 3
    out = subprocess.run(["sqlite3", db], input=script, text=True, capture_output=True,
                         check=True).stdout
    real = [float(m) * 1000 for m in re.findall(r"Run Time: real ([0-9.]+)", out)]
    rounds = [sum(real[i:i + len(statements)]) for i in range(0, len(real), len(statements))]
    return statistics.median(rounds)


def wrk(path, seconds, connections=8, threads=2, script=None, latency=False):
    """wrk's output for `path`."""
    cmd = ["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s"]
    if latency:
        cmd.append("--latency")
    if script:
        cmd += ["-s", script]
    return subprocess.run(cmd + [f"http://{HOST}:{PORT}{path}"], capture_output=True, text=True,
                          check=True).stdout


def rate(out):
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    if errors:
        raise RuntimeError("wrk saw failures:\n" + out)
    return float(re.search(r"Requests/sec:\s+([0-9.]+)", out).group(1))


def p99_ms(out):
    m = re.search(r"99%\s+([0-9.]+)(us|ms|s)\b", out)
    value, unit = float(m.group(1)), m.group(2)
    return value / 1000 if unit == "us" else value * 1000 if unit == "s" else value


def bare_worker(db, seconds, counts):
    conn = sqlite3.connect(db, isolation_level=None, timeout=5)
    for pragma in ("busy_timeout=5000", "foreign_keys=1", "synchronous=FULL"):
        conn.execute("pragma " + pragma)
    args = (ENTRY["type"], ENTRY["amount"], ENTRY["category_id"], ENTRY["note"],
            ENTRY["happened_at"], "2025-01-01T09:00:00Z", "2025-01-01T09:00:00Z")
    n = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        conn.execute(INSERT, args)
        n += 1
    counts.put(n)


def bare_inserts(db, clients, seconds):
    """Inserts per second of `clients` processes, each its own connection,
    autocommit (one commit per entry), WAL and synchronous FULL."""
    counts = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=bare_worker, args=(db, seconds, counts))
             for _ in range(clients)]
    for p in procs:
        p.start()
    total = sum(counts.get() for _ in procs)
    for p in procs:
        p.join()
    return total / seconds


def line(name, value, reference, goal):
    print(f"  {name:<34} {value:>12} {reference:>22}   {goal}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "mavrel"))
    parser.add_argument("--duration", type=int, default=5, help="seconds per wrk run")
    args = parser.parse_args()
    for tool in ("wrk", "sqlite3"):
        if not shutil.which(tool):
            sys.exit(f"missing {tool} (apt-get install -y {tool})")
    with socket.socket() as s:
        if s.connect_ex((HOST, PORT)) == 0:
            sys.exit("port 18080 is taken; run the benchmark where nothing listens there")
    exe = os.path.realpath(args.exe)
    work = tempfile.mkdtemp(prefix="mavrel-scale-")
    seconds = args.duration
    servers = []
    try:
        month_summary = {}

        print("== 1,000,000 entries: one request right after a write (median of 5; sqlite3: of 3)")
        big = filled(exe, work, 1_000_000)
        servers.append(big)
        print(f"  start on the filled file: {big.started_in * 1000:.0f} ms")
        line("request", "mavrel", "sqlite3 shell (plain)", "goal")
        page_ms = single("/")
        line("GET / (the page)", f"{page_ms:.2f} ms", "", "reference")
        for name, path, sql in READS:
            ms = single(path)
            if name == "summary, one month":
                month_summary[1_000_000] = ms
            line(name, f"{ms:.2f} ms", f"{shell_ms(big.db, sql):.2f} ms", "<= 10 ms")
        big.stop()

        print("== one month's summary by length of history (median of 5 ms)")
        for rows in (10_000, 100_000):
            server = filled(exe, work, rows)
            servers.append(server)
            month_summary[rows] = single(f"/api/statistics/summary?start={START}&end={END}")
            if rows == 10_000:
                server.stop()
        for rows, ms in sorted(month_summary.items()):
            line(f"{rows:,} entries", f"{ms:.2f} ms", "", "")
        spread = max(month_summary.values()) / min(month_summary.values())
        line("largest / smallest", f"{spread:.2f}x", "", "<= 2x")

        # wrk asking with a new value of "_", which the server ignores, on
        # every request: each answer is read from the file, none is kept.
        fresh_lua = os.path.join(work, "fresh.lua")
        with open(fresh_lua, "w") as f:
            f.write('local threads = 0\n'
                    'function setup(thread) threads = threads + 1; thread:set("id", threads) end\n'
                    'local n = 0\n'
                    'request = function()\n'
                    '  n = n + 1\n'
                    '  local sep = string.find(wrk.path, "?", 1, true) and "&" or "?"\n'
                    '  return wrk.format(nil, wrk.path .. sep .. "_=" .. id .. "-" .. n)\n'
                    'end\n')

        print(f"== 100,000 entries: wrk -t2 -c8 -d{seconds}s, requests per second")
        print("  (the same request again is answered from what the server keeps while the")
        print("  file is unchanged; \"read each time\" varies an ignored parameter instead)")
        line("request", "req/s", "share of GET /", "goal")
        base = rate(wrk("/", seconds))
        line("GET /", f"{base:.0f}", "100%", "reference")
        for name, path in [
            ("list page 1 (size 15)", "/api/transactions?page=1&size=15"),
            ("summary, all time", "/api/statistics/summary"),
            ("summary, one month", f"/api/statistics/summary?start={START}&end={END}"),
            ("by category, all time", "/api/statistics/by_category"),
            ("by category, one month", f"/api/statistics/by_category?start={START}&end={END}"),
            ("categories", "/api/categories"),
        ]:
            r = rate(wrk(path, seconds))
            line(name, f"{r:.0f}", f"{100 * r / base:.0f}%", ">= 50%")
            r = rate(wrk(path, seconds, script=fresh_lua))
            line("  read each time", f"{r:.0f}", f"{100 * r / base:.0f}%", "")

        print(f"== 100,000 entries: p99 of list page 1 (1 client, {seconds} s)")
        list_path = "/api/transactions?page=1&size=15"
        alone = p99_ms(wrk(list_path, seconds, connections=1, threads=1, latency=True))
        line("alone", f"{alone:.2f} ms", "", "")
        hammer = subprocess.Popen(
            ["wrk", "-t1", "-c1", f"-d{seconds + 2}s", "-s", fresh_lua,
             f"http://{HOST}:{PORT}/api/statistics/by_category"],
            stdout=subprocess.PIPE, text=True)
        time.sleep(1)
        loaded = p99_ms(wrk(list_path, seconds, connections=1, threads=1, latency=True))
        hammered = rate(hammer.communicate()[0])
        line("while by_category is hammered", f"{loaded:.2f} ms", f"({hammered:.0f} req/s by_category)",
             "< 20 ms")

        print(f"== POST /api/transactions beside bare INSERTs into the same file ({seconds} s each)")
        line("clients", "POST req/s", "bare INSERT/s (ratio)", "goal")
        lua = os.path.join(work, "post.lua")
        with open(lua, "w") as f:
            f.write('wrk.method = "POST"\nwrk.headers["Content-Type"] = "application/json"\n'
                    f"wrk.body = '{json.dumps(ENTRY, ensure_ascii=False)}'\n")
        mid = servers[-1]
        for clients, threads in ((1, 1), (8, 2)):
            # Alternating rounds, the best of each kept: other load on the
            # machine touches both sides alike.
            posts, bares = [], []
            for _ in range(2):
                posts.append(rate(wrk("/api/transactions", seconds, clients, threads, lua)))
                bares.append(bare_inserts(mid.db, clients, seconds))
            post, bare = max(posts), max(bares)
            line(f"{clients}", f"{post:.0f}", f"{bare:.0f} ({post / bare:.2f}x)", ">= 0.8x")

        print("== the client over the wire")
        _, headers, page, _ = request("GET", "/")
        script = re.search(rb'src="\.(/assets/[^"]+\.js)"', page).group(1).decode()
        _, packed_headers, packed_page, _ = request("GET", "/", headers={"Accept-Encoding": "gzip, deflate, br"})
        line("page, Accept-Encoding: gzip, deflate, br", f"{len(packed_page):,} B",
             f"{packed_headers.get('content-encoding', 'identity')} of {len(page):,} B", "")
        _, plain_headers, plain, _ = request("GET", script)
        for accept in ("gzip", "gzip, deflate, br"):
            _, h, body, _ = request("GET", script, headers={"Accept-Encoding": accept})
            line(f"script, Accept-Encoding: {accept}", f"{len(body):,} B",
                 f"{h.get('content-encoding', 'identity')} of {len(plain):,} B", "gzipped")
        line("script Cache-Control", plain_headers.get("cache-control", "(none)"), "", "")
        etag = packed_headers.get("etag")
        status = request("GET", "/", headers={"Accept-Encoding": "gzip, deflate, br",
                                              "If-None-Match": etag or ""})[0]
        line("page again with If-None-Match", str(status), headers.get("cache-control", "(none)"), "304")
        if shutil.which("node") and os.path.exists("/usr/bin/chromium"):
            out = subprocess.run(["node", os.path.join(ROOT, "bench", "second_load.mjs"),
                                  f"http://{HOST}:{PORT}/"], capture_output=True, text=True)
            print(out.stdout.rstrip() or out.stderr.rstrip(), flush=True)
        else:
            print("  (no node or /usr/bin/chromium: second load in the browser skipped)")
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
