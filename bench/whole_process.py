#!/usr/bin/env python3
"""Whole-process timings: Seeker from its start to the main screen, and two
searches (two product words with AND, one county), each as a whole process,
against the sqlite3 shell doing the same on a database with the same search
capability, and against an empty C++ program linked with ncurses; headless
(a key script) and in tmux (the real terminal, to the first screen).

The two commands of a pairing run in turn, A B A B ..., after a warm-up, and
the medians of the wall times are compared. Before the timed runs each pairing
checks that both sides found the same number of companies and fails when they
differ. Prints one "@row" line a pairing for bench/table.sh.

Usage: bench/whole_process.py BUILD_DIR [RUNS]
"""
import csv
import os
import pty
import select
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

RECORDS = 65535
START = "<Enter><Idle 2><Enter><Enter>"  # the first screen and the two title screens


def spawn_wait(argv, stdout=None):
    """Runs argv to its end; returns the wall time in seconds."""
    out = os.open(os.devnull, os.O_WRONLY) if stdout is None else stdout
    actions = [(os.POSIX_SPAWN_DUP2, out, 1), (os.POSIX_SPAWN_DUP2, out, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if stdout is None:
        os.close(out)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv[0]} failed with status {status}")
    return elapsed


def alternate(run_a, run_b, runs):
    """Medians of run_a and run_b, run in turn after one warm-up each."""
    run_a()
    run_b()
    a, b = [], []
    for _ in range(runs):
        a.append(run_a())
        b.append(run_b())
    return statistics.median(a), statistics.median(b)


def row(operation, size, ours, peer):
    print(f"\n@row\t{operation}\t{size}\t{ours:.9g}\t{peer:.9g}\t{ours / peer:.3f}", flush=True)


def load_peer(path, csv_path):
    """The sqlite3 peer: the companies, their SIC codes and executive titles,
    an FTS5 table over names and products and the same value and range
    indexes as the benchmarks in the process use."""
    text = ["COMPANY", "DIVISION", "STREET", "ADDRESS2", "CITY", "COUNTY", "PHONE", "FAX", "PRODUCTS",
            "EMPLOYEES_ESTIMATED", "IMPORT_EXPORT", "CEO", "PLANT_MANAGER", "PURCHASING_MANAGER",
            "ENGINEERING_MANAGER", "SALES_MANAGER", "CFO", "SIC_CODES", "LOCATION_TYPE"]
    numbers = ["ZIP", "SALES", "EMPLOYEES", "YEAR"]
    executives = ["CEO", "PLANT_MANAGER", "PURCHASING_MANAGER", "ENGINEERING_MANAGER", "SALES_MANAGER", "CFO"]
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE companies(name TEXT, sic_major TEXT, primary_sic TEXT, area_code TEXT, "
               + ", ".join(c + " TEXT" for c in text) + ", " + ", ".join(c + " INTEGER" for c in numbers) + ")")
    db.execute("CREATE TABLE company_sic(company INTEGER, sic TEXT)")
    db.execute("CREATE TABLE company_title(company INTEGER, title TEXT)")
    with open(csv_path, newline="", encoding="utf-8") as f:
        for rowid, r in enumerate(csv.DictReader(f), 1):
            codes = r["SIC_CODES"].split()
            primary = codes[0] if codes else ""
            name = r["COMPANY"] + (" - " + r["DIVISION"] if r["DIVISION"] else "")
            db.execute("INSERT INTO companies VALUES(" + ",".join("?" * (4 + len(text) + len(numbers))) + ")",
                       [name, primary[:2], primary, r["PHONE"][:3]] + [r[c] for c in text]
                       + [int(r[c] or 0) for c in numbers])
            db.executemany("INSERT INTO company_sic VALUES(?,?)", [(rowid, c) for c in codes])
            db.executemany("INSERT INTO company_title VALUES(?,?)", [(rowid, e) for e in executives if r[e]])
    db.execute("CREATE VIRTUAL TABLE words USING fts5(name, PRODUCTS, content='companies')")
    db.execute("INSERT INTO words(words) VALUES('rebuild')")
    for c in ["COUNTY", "CITY", "sic_major", "primary_sic", "area_code", "LOCATION_TYPE", "EMPLOYEES_ESTIMATED",
              "IMPORT_EXPORT", "ZIP", "SALES", "EMPLOYEES", "YEAR"]:
        db.execute(f"CREATE INDEX by_{c} ON companies({c})")
    db.execute("CREATE INDEX by_sic ON company_sic(sic, company)")
    db.execute("CREATE INDEX by_title ON company_title(title, company)")
    db.commit()
    db.execute("ANALYZE")
    db.commit()
    db.close()


def common_words(csv_path):
    counts = {}
    with open(csv_path, newline="", encoding="utf-8") as f:
        for r in csv.DictReader(f):
            for w in set(r["PRODUCTS"].upper().replace(",", " ").split()):
                if w.isalpha() and len(w) > 3:
                    counts[w] = counts.get(w, 0) + 1
    return [w for _, w in sorted(((-n, w) for w, n in counts.items()))[:2]]


def first_set_count(screen_file):
    """The number of companies of set 1 on a dumped main screen."""
    with open(screen_file, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in lines[9:20]:
        fields = line.strip("║ ").split()
        if len(fields) >= 2 and fields[0] == "1" and fields[1].isdigit():
            return int(fields[1])
    raise SystemExit("no set 1 on the screen:\n" + "\n".join(lines))


def in_terminal(argv, marker, rows=25, cols=80):
    """Runs argv on a terminal of its own whose output goes on to this
    process's terminal (tmux's pane); returns the time until `marker` has
    been written (then the program is ended), or until it ends when marker
    is None."""
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(argv[0], argv)
    import fcntl
    import struct
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
    seen = b""
    elapsed = None
    while True:
        ready, _, _ = select.select([fd], [], [], 10)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            break
        os.write(1, chunk)
        seen += chunk
        if marker is not None and marker in seen:
            elapsed = time.perf_counter() - start
            os.kill(pid, signal.SIGTERM)
            break
    while True:
        try:
            if select.select([fd], [], [], 1)[0] and os.read(fd, 65536):
                continue
        except OSError:
            pass
        break
    os.waitpid(pid, 0)
    os.close(fd)
    if elapsed is None:
        if marker is not None:
            raise SystemExit(f"{argv[0]} never showed {marker!r}")
        elapsed = time.perf_counter() - start
    return elapsed


def terminal_runs(argv_a, marker_a, argv_b, runs, out):
    a, b = alternate(lambda: in_terminal(argv_a, marker_a), lambda: in_terminal(argv_b, None), runs)
    with open(out, "w") as f:
        f.write(f"{a!r} {b!r}\n")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--terminal":
        # Inside tmux: argv_a marker argv_b runs out.
        _, _, a, marker, b, runs, out = sys.argv
        terminal_runs(a.split("\x1f"), marker.encode(), b.split("\x1f"), int(runs), out)
        return
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    seeker = os.path.join(build, "seeker")
    builder = os.path.join(build, "seeker-build")
    sqlite = shutil.which("sqlite3")
    compiler = shutil.which("c++")
    if not (os.access(seeker, os.X_OK) and os.access(builder, os.X_OK) and sqlite and compiler):
        raise SystemExit("whole_process: needs seeker and seeker-build in BUILD_DIR, sqlite3 and c++")
    work = tempfile.mkdtemp(prefix="seeker-whole-")
    try:
        db = os.path.join(work, "db")
        csv_path = os.path.join(work, "companies.csv")
        subprocess.run([builder, "--sample", str(RECORDS), "--seed", "1", "--sample-csv", csv_path, "--out", db],
                       check=True, stdout=subprocess.DEVNULL)
        peer = os.path.join(work, "peer.sqlite")
        load_peer(peer, csv_path)
        empty = os.path.join(work, "empty_curses")
        source = os.path.join(work, "empty_curses.cpp")
        with open(source, "w") as f:
            f.write("#include <curses.h>\n"
                    "int main(int argc, char**) {\n"
                    "  if (argc > 1) { initscr(); refresh(); endwin(); }\n"
                    "  return curses_version()[0] == 0;\n"
                    "}\n")
        subprocess.run([compiler, "-O2", "-o", empty, source, "-lncursesw"], check=True)

        a, b = common_words(csv_path)
        searches = {
            "start to main screen": (START, f"SELECT count(*) FROM companies"),
            f"two-word AND ({a} AND {b})": (START + f"<Home><Down><Down><Enter>{a} AND {b}<Enter>",
                                            f"SELECT count(*) FROM words WHERE words MATCH 'PRODUCTS: ({a} AND {b})'"),
            "county search (FRANKLIN)": (START + "<Home><Enter>FRANKLIN<Enter>",
                                         "SELECT count(*) FROM companies WHERE COUNTY = 'FRANKLIN'"),
        }
        size = f"{RECORDS} records"
        for name, (keys, sql) in searches.items():
            script = os.path.join(work, "keys.txt")
            with open(script, "w") as f:
                f.write(keys)
            screen = os.path.join(work, "screen")
            ours = [seeker, "--drive", f"C={db}", "--keys", script]
            theirs = [sqlite, peer, sql]
            # Both sides must find the same companies.
            subprocess.run(ours + ["--screen", screen], check=True, cwd=work)
            found = int(subprocess.run(theirs, check=True, capture_output=True, text=True).stdout.strip())
            if name.startswith("start"):
                with open(screen, encoding="utf-8") as f:
                    if "SEARCH SET=0" not in f.read():
                        raise SystemExit("Seeker did not reach its main screen")
            elif first_set_count(screen) != found:
                raise SystemExit(f"{name}: Seeker found {first_set_count(screen)}, sqlite3 {found}")
            s, p = alternate(lambda: spawn_wait(ours), lambda: spawn_wait(theirs), runs)
            row(f"whole process, {name}, headless vs sqlite3", size, s, p)
            if name.startswith("start"):
                s, e = alternate(lambda: spawn_wait(ours), lambda: spawn_wait([empty]), runs)
                row("whole process, start to main screen, headless vs empty ncurses program", size, s, e)

        tmux = shutil.which("tmux")
        if tmux:
            socket = os.path.join(work, "tmux.sock")
            out = os.path.join(work, "terminal.txt")
            inner = [sys.executable, os.path.abspath(__file__), "--terminal",
                     "\x1f".join([seeker, "--drive", f"C={db}"]), "PRESS ALT-C", "\x1f".join([empty, "draw"]),
                     str(runs), out]
            subprocess.run([tmux, "-S", socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                            "sh", "-c", " ".join(f"'{w}'" for w in inner) + f" 2>'{out}.err'"], check=True)
            deadline = time.time() + 120
            while not os.path.exists(out) and time.time() < deadline:
                time.sleep(0.2)
            subprocess.run([tmux, "-S", socket, "kill-server"], stderr=subprocess.DEVNULL)
            if not os.path.exists(out):
                err = open(out + ".err").read() if os.path.exists(out + ".err") else ""
                raise SystemExit("the terminal runs in tmux did not finish\n" + err)
            s, e = map(float, open(out).read().split())
            row("whole process, to the first screen in tmux vs empty ncurses program", size, s, e)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
