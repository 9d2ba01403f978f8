#!/usr/bin/env python3
"""The measuring half of bench/accounts_bench.sh, over the two files it
fills in --work: accounts/ (entries on 6 accounts, transfers) and plain/
(the same entries, no account). Every figure is printed beside its goal and
its floor taken in the same run; the server's own CPU time per request
(from /proc) shows the cost where other programs load the machine and
stretch the wall-clock figures."""

import argparse
import concurrent.futures
import datetime
import json
import multiprocessing
import os
import signal
import sqlite3
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scale_bench import Server, rate, request, shell_ms, wrk  # noqa: E402

RUNS = 11
SIDE_RUNS = 21  # per round, for the comparison of the two files
ACCOUNTS = 6
PAGE_ACCOUNT = 2  # a bank account: the one whose page and balance are read
CLIENTS = 8
TRANSFER = {"from_account_id": 2, "to_account_id": 3, "amount": 125000, "fee": 0,
            "note": "还款", "happened_at": "2024-05-01T12:30:00+08:00"}
INSERT_TRANSFER = ("INSERT INTO transfers(from_account_id, to_account_id, amount, "
                   "fee_transaction_id, note, happened_at, created_at, updated_at) "
                   "VALUES(?,?,?,NULL,?,?,?,?)")

# The plain SQL over the rows of each answer: what the reads would cost
# without the totals the triggers keep.
ENTRY_MOVES = ("SELECT e.account_id AS account_id, t.happened_at AS at, "
               "CASE t.type WHEN 'income' THEN t.amount ELSE -t.amount END AS delta "
               "FROM entry_accounts AS e JOIN transactions AS t ON t.id = e.transaction_id "
               "UNION ALL SELECT from_account_id, happened_at, -amount FROM transfers "
               "UNION ALL SELECT to_account_id, happened_at, amount FROM transfers "
               "UNION ALL SELECT account_id, happened_at, amount FROM account_adjustments")
BALANCES = ("SELECT a.id, a.opening_balance + COALESCE(SUM(m.delta), 0) FROM accounts AS a "
            f"LEFT JOIN ({ENTRY_MOVES}) AS m ON m.account_id = a.id "
            "GROUP BY a.id ORDER BY a.sort_order, a.id")
ENTRY_COLUMNS = "t.id, t.type, t.amount, t.category_id, t.note, t.happened_at, t.created_at"
TRANSFER_COLUMNS = "id, from_account_id, to_account_id, amount, note, happened_at"


def reads(first_day, today, at):
    """(name, path, plain SQL) of each new read."""
    n = PAGE_ACCOUNT
    bound = f"'{at}T23:59:59+08:00'"
    page_of_account = f"/api/transactions?page=1&size=50&account_id={n}"
    return [
        ("accounts with balances", "/api/accounts", [BALANCES]),
        (f"balance of account {n} at {at}", f"/api/accounts/{n}/balance?at={at}",
         [f"SELECT SUM(delta) FROM ({ENTRY_MOVES}) WHERE account_id = {n} AND at <= {bound}"]),
        ("net worth, 10 years", f"/api/statistics/net_worth?start={first_day}&end={today}",
         [f"SELECT account_id, substr(at, 1, 7) AS m, SUM(delta) FROM ({ENTRY_MOVES}) "
          "GROUP BY account_id, m"]),
        ("account page: entries, page 1 (size 50)", page_of_account,
         [f"SELECT COUNT(*) FROM entry_accounts WHERE account_id = {n}",
          f"SELECT {ENTRY_COLUMNS} FROM transactions AS t JOIN entry_accounts AS e "
          f"ON e.transaction_id = t.id WHERE e.account_id = {n} "
          "ORDER BY t.happened_at DESC, t.id DESC LIMIT 50"]),
        ("account page: transfers, page 1 (size 50)",
         f"/api/transfers?page=1&size=50&account_id={n}",
         [f"SELECT COUNT(*) FROM transfers WHERE from_account_id = {n} OR to_account_id = {n}",
          f"SELECT {TRANSFER_COLUMNS} FROM transfers WHERE from_account_id = {n} "
          f"OR to_account_id = {n} ORDER BY happened_at DESC, id DESC LIMIT 50"]),
        ("account page: adjustments", f"/api/accounts/{n}/adjustments",
         [f"SELECT * FROM account_adjustments WHERE account_id = {n} "
          "ORDER BY happened_at DESC, id DESC"]),
    ]


# What the account's page asks for at once.
PAGE_REQUESTS = ["/api/accounts", "/api/categories",
                 f"/api/transactions?page=1&size=50&account_id={PAGE_ACCOUNT}",
                 f"/api/transfers?page=1&size=50&account_id={PAGE_ACCOUNT}",
                 f"/api/accounts/{PAGE_ACCOUNT}/adjustments"]
SUMMARY = "/api/statistics/summary"
LIST = "/api/transactions?page=1&size=15"


def load():
    return "load %.1f %.1f %.1f" % os.getloadavg()


def cpu_ms(pid):
    """The CPU time the server's threads have run, in ms: the scheduler's
    nanoseconds, fine enough for one read (clock ticks are 10 ms)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total / 1e6


def started(server):
    """The server started and done with its start's background work (the
    first backup, the file's check), on a machine whose disk has written
    what the last server left (its closing checkpoint would otherwise be
    written back during the reads)."""
    os.sync()
    server.start()
    for _ in range(600):
        before = cpu_ms(server.proc.pid)
        time.sleep(0.5)
        if cpu_ms(server.proc.pid) - before < 10:
            break
    return server


class Writer:
    """A new entry through the API before each read: nothing the server
    could keep from the previous read is right. On the accounts' file each
    entry goes on one of the accounts, as a person with accounts writes."""

    def __init__(self, on_accounts):
        self.on_accounts = on_accounts
        self.n = 0

    def write(self):
        self.n += 1
        body = {"type": "expense", "amount": 100 + self.n, "category_id": 2, "note": ""}
        if self.on_accounts:
            body["account_id"] = 1 + self.n % ACCOUNTS
        status = request("POST", "/api/transactions", body)[0]
        assert status == 201, status


def after_writes(server, writer, read, runs=RUNS):
    """(wall ms of each read, server CPU ms of each read) of `runs` reads,
    each right after a write; `read` gives the ms of one read."""
    times, cpu = [], []
    for _ in range(runs):
        writer.write()
        before = cpu_ms(server.proc.pid)
        times.append(read())
        cpu.append(cpu_ms(server.proc.pid) - before)
    return times, cpu


def one(path):
    def read():
        status, _, _, took = request("GET", path)
        assert status == 200, (path, status)
        return took * 1000
    return read


def page_at_once(pool):
    """The account's page: its five requests at once, as the browser sends
    them (over `pool`'s threads, started beforehand); ms until the last
    answer."""
    def read():
        began = time.perf_counter()
        answers = list(pool.map(lambda p: request("GET", p), PAGE_REQUESTS))
        took = time.perf_counter() - began
        assert all(a[0] == 200 for a in answers), [a[0] for a in answers]
        return took * 1000
    return read


def row(name, measured, goal, floor, plain="", cpu=""):
    print(f"  {name:<44} {measured:>10} {goal:>9} {floor:>10} {plain:>12} {cpu:>8}", flush=True)


def new_reads(server, args):
    today = datetime.date.today()
    at = (today - datetime.timedelta(days=5 * 365 + 17)).isoformat()
    writer = Writer(on_accounts=True)
    floor = statistics.median(after_writes(server, writer, one("/"))[0])
    print(f"== new reads on the accounts' file, median of {RUNS}, each right after a write "
          f"({load()})")
    row("request", "ms", "goal ms", "floor ms", "sqlite3 ms", "CPU ms")
    row("GET / (the floor of any request)", f"{floor:.2f}", "", "")
    for name, path, sql in reads(args.first_day, today.isoformat(), at):
        times, cpu = after_writes(server, writer, one(path))
        plain = shell_ms(server.db, sql)
        row(name, f"{statistics.median(times):.2f}", "10", f"{floor:.2f}", f"{plain:.1f}",
            f"{statistics.median(cpu):.2f}")
    with concurrent.futures.ThreadPoolExecutor(len(PAGE_REQUESTS)) as pool:
        list(pool.map(lambda p: request("GET", p), PAGE_REQUESTS))
        times, cpu = after_writes(server, writer, page_at_once(pool))
    row("account page: its 5 requests at once", f"{statistics.median(times):.2f}", "10",
        f"{floor:.2f}", "", f"{statistics.median(cpu):.2f}")
    print("  (sqlite3: the same answer as plain SQL over the rows, median of 3; CPU: the "
          "server's for the read, median)")


def bare_worker(db, seconds, counts):
    conn = sqlite3.connect(db, isolation_level=None, timeout=60)
    for pragma in ("busy_timeout=60000", "foreign_keys=1", "synchronous=FULL"):
        conn.execute("pragma " + pragma)
    now = "2025-01-01T09:00:00+08:00"
    args = (TRANSFER["from_account_id"], TRANSFER["to_account_id"], TRANSFER["amount"],
            TRANSFER["note"], TRANSFER["happened_at"], now, now)
    n = 0
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            conn.execute(INSERT_TRANSFER, args)
            n += 1
        except sqlite3.OperationalError as e:
            # SQLite's busy wait has no queue: a writer can starve past its
            # timeout while the others commit. It tries again.
            if "locked" not in str(e):
                raise
    counts.put(n)


def bare_inserts(db, seconds, writers):
    """Rows per second of `writers` processes, each its own connection, one
    commit per row (WAL, synchronous FULL, as the program writes)."""
    counts = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=bare_worker, args=(db, seconds, counts))
             for _ in range(writers)]
    for p in procs:
        p.start()
    total = sum(counts.get() for _ in procs)
    for p in procs:
        p.join()
    return total / seconds


def transfer_posts(server, args):
    lua = os.path.join(args.work, "transfer.lua")
    with open(lua, "w") as f:
        f.write('wrk.method = "POST"\nwrk.headers["Content-Type"] = "application/json"\n'
                f"wrk.body = '{json.dumps(TRANSFER, ensure_ascii=False)}'\n")
    posts, bares, singles = [], [], []
    # Alternating rounds: other load on the machine touches both sides alike.
    for _ in range(args.rounds):
        posts.append(rate(wrk("/api/transfers", args.duration, CLIENTS, 2, lua)))
        bares.append(bare_inserts(server.db, args.duration, CLIENTS))
        singles.append(bare_inserts(server.db, args.duration, 1))
    post = statistics.median(posts)
    print(f"== POST /api/transfers, {CLIENTS} clients, {args.duration} s a round, median of "
          f"{args.rounds} ({load()})")
    row("", "req/s", "goal", "floor/s", "ratio")
    for name, floors in ((f"vs bare INSERTs, {CLIENTS} writers", bares),
                         ("vs bare INSERTs, 1 writer", singles)):
        floor = statistics.median(floors)
        row(f"POST /api/transfers {name}", f"{post:.0f}", ">= 0.8x", f"{floor:.0f}",
            f"{post / floor:.2f}x")
    print(f"  rounds: POST {', '.join(f'{p:.0f}' for p in posts)}; {CLIENTS} writers "
          f"{', '.join(f'{b:.0f}' for b in bares)}; 1 writer "
          f"{', '.join(f'{b:.0f}' for b in singles)}")


def again(path):
    """The same request read a second time, with a parameter the server
    ignores, so that nothing kept answers it: the cost without the write
    just before it."""
    return one(path + ("&" if "?" in path else "?") + f"_={time.monotonic_ns()}")


def one_side(server, on_accounts):
    """{(path, kind): (wall ms, server CPU ms)} of one server's reads, each
    right after a write ("after") and then once more ("again")."""
    writer = Writer(on_accounts)
    out = {}
    for path in (SUMMARY, LIST):
        walls = {"after": [], "again": []}
        cpus = {"after": [], "again": []}
        for _ in range(SIDE_RUNS):
            writer.write()
            for kind, read in (("after", one(path)), ("again", again(path))):
                before = cpu_ms(server.proc.pid)
                walls[kind].append(read())
                cpus[kind].append(cpu_ms(server.proc.pid) - before)
        for kind in walls:
            out[path, kind] = (walls[kind], cpus[kind])
    return out


def side_by_side(servers, args):
    """Summary and list on both files, in alternating rounds (the server
    runs on one file at a time: one port). Each ratio is the median of the
    rounds' ratios, each round's two halves close in time: the load of other
    programs drifts between rounds more than within one."""
    rounds = []
    for number in range(args.rounds):
        round_ = {}
        # Each file first in every other round: neither always meets the
        # machine as the other left it.
        for side in sorted(servers, reverse=number % 2 == 1):
            server = started(servers[side])
            round_[side] = one_side(server, on_accounts=side == "accounts")
            server.stop()
        rounds.append(round_)
    print(f"== with accounts vs without, {SIDE_RUNS} reads x {args.rounds} rounds ({load()})")
    row("request", "ms", "goal", "floor ms", "ratio", "")
    for name, path in (("summary, all time", SUMMARY), ("list page 1 (size 15)", LIST)):
        for kind, label in (("after", name + ", after a write"), ("again", "  read again")):
            for index, shown in ((0, label), (1, "    server CPU")):
                figure = [statistics.median(sum((r[side][path, kind][index] for r in rounds), []))
                          for side in ("accounts", "plain")]
                ratios = [statistics.median(r["accounts"][path, kind][index]) /
                          statistics.median(r["plain"][path, kind][index]) for r in rounds]
                row(shown, f"{figure[0]:.2f}",
                    "<= 1.10x", f"{figure[1]:.2f}", f"{statistics.median(ratios):.2f}x")
                if index == 0:
                    print(f"      rounds: {', '.join(f'{x:.2f}x' for x in ratios)}")
    print("  (floor: the same request on the file without accounts; ratio: median of the "
          "rounds'; server CPU: its threads' time for the read)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--first-day", required=True)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--duration", type=int, default=5, help="seconds per wrk round")
    args = parser.parse_args()
    os.environ["MAVREL_NO_BROWSER"] = "1"
    # Stopped from outside, the servers are still stopped on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    servers = {"accounts": Server(args.exe, os.path.join(args.work, "accounts")),
               "plain": Server(args.exe, os.path.join(args.work, "plain"))}
    try:
        side_by_side(servers, args)
        server = started(servers["accounts"])
        new_reads(server, args)
        transfer_posts(server, args)
    finally:
        for server in servers.values():
            server.stop()


if __name__ == "__main__":
    main()
