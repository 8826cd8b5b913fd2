#!/usr/bin/env python3
"""Random key scripts on damaged databases.

    damaged_campaign.py SEEKER SEEKER_BUILD [--runs N] [--seed S] [--keep DIR]

Builds a small database once, then for each run damages a copy of it (a
file cut short at a random length, or random bytes written over a stretch
of it) and types a random key script into the program; in every other run
the damage is done while the program runs, at a random point of the script
(the program waits in a screen dump made through named pipes meanwhile).

A run passes when the program ends by itself only the ways it may: status 0
(the script used up, or the exit question answered), or status 1 on one of
the screens the loading ends with (a damaged database file, a damaged
dictionary, a missing file), or the error report of a damaged term index. A run fails on any other status, a signal, a
sanitizer report, a run that takes longer than its limit, or an error
report screen. Failing runs are kept (script, damage, last screen) under
--keep; the counts of each ending are printed at the end. Exit status 1
when any run failed.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading

KEYS = (["<F1>", "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F7>", "<F8>", "<F9>", "<Esc>", "<Tab>", "<BS>",
         "<Up>", "<Down>", "<Left>", "<Right>", "<PgUp>", "<PgDn>", "<Home>", "<End>", "<Ctrl-PgUp>",
         "<Ctrl-PgDn>", "<Alt-U>", "<Alt-P>", "<Alt-R>", "<Alt-J>", "<Alt-C>"] + ["<Enter>"] * 12 +
        ["<Down>"] * 6 + list("0123456789") + ["Y", "N", "X", "1<Enter>", "2<Enter>", "3<Enter>"] +
        ["TOOL<Enter>", "STEEL<Enter>", "KOSS<Enter>", "A*<Enter>", "OHIO<Enter>", "OUT<Enter>"])
# The files a damage may hit: the records, the postings, the range and
# order-key files, the term index and the notes.
TARGETS = ["DIRDAT.RTX", "DIRDAT.RTX", "DIRDAT.RPS", "DIRDAT.RPS", "DIRDAT.PST", "DIRDAT.VSL", "DIRDAT.RSL",
           "DIRDAT.KCN", "DIRDAT.KCI", "DIRDAT.TBK", "DIRDAT.TEN", "DIRDAT.UN1", "DIRDAT.UBM", "DIRDAT.ULK"]
START = "<Enter><Idle 2><Enter><Enter>"
LOADING_ENDS = ["DISK RELATED ERROR! 111  58 ", "ILLEGAL OR DAMAGED SYSTEM FILE", "SYSTEM FILE MISSING FROM DISK"]
# A term index whose files contradict each other ends the program with the
# error report, by the handler's own rule for error 110.
DAMAGED_INDEX_END = "ERROR # 110  AT LINE  320"
TIME_LIMIT = 120  # seconds of a run under the sanitizers; a hang is a failure


def damage(rng, path):
    size = os.path.getsize(path)
    if size == 0 or rng.random() < 0.6:
        cut = rng.randrange(0, size) if size else 0
        os.truncate(path, cut)
        return f"{os.path.basename(path)} cut to {cut} of {size}"
    at = rng.randrange(0, size)
    n = min(size - at, rng.randint(1, 64))
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(bytes(rng.randrange(256) for _ in range(n)))
    return f"{os.path.basename(path)} bytes {at} to {at + n - 1} of {size} overwritten"


# Openings that reach records at once: a company name search, then a
# display, a printout or an export of the set.
OPENINGS = ["", "<Home><Down><Enter>TOOL<Enter><F6>", "<Home><Down><Enter>STEEL<Enter><F6><Right><Right>",
            "<Home><Down><Enter>TOOL<Enter><Home><Down><Down><Down><Down><Enter>1<Enter><Enter><Home><Enter><Enter>x",
            "<Home><Down><Enter>TOOL<Enter><Home><Down><Down><Down><Down><Down><Enter>1<Enter><Home><Enter>"
            "<Home><F9><Enter>Y<Enter><Enter><Home><Enter>OUT<Enter>"]


def script(rng):
    return [rng.choice(OPENINGS)] + [rng.choice(KEYS) for _ in range(rng.randint(20, 160))]


def run_one(args, work, database, rng, index):
    drive = os.path.join(work, "c")
    rundir = os.path.join(work, "run")
    for d in (drive, rundir):
        shutil.rmtree(d, ignore_errors=True)
    shutil.copytree(database, drive)
    os.makedirs(rundir)
    target = os.path.join(drive, rng.choice(TARGETS))
    tokens = script(rng)
    during = index % 2 == 1
    what = ""
    if during:
        # The damage is done while the program waits in this dump.
        tokens.insert(rng.randint(0, len(tokens)), "<Dump pause>")
        os.mkfifo(os.path.join(rundir, "pause.txt"))
        os.mkfifo(os.path.join(rundir, "pause.attr"))
    else:
        what = damage(rng, target)
    keys = START + "".join(tokens)
    with open(os.path.join(rundir, "script.keys"), "w") as f:
        f.write(keys)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:exitcode=86"
    env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1:exitcode=87"
    with open(os.path.join(rundir, "stderr.txt"), "w") as err:
        proc = subprocess.Popen([args.seeker, "--keys", "script.keys", "--screen", "last", "--drive", "C=" + drive,
                                 "--printer", "|cat > printed.txt"], cwd=rundir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
        if during:
            # Opening a pipe blocks until the program opens its end; a
            # program that ends first never does, so the opens give up
            # when it has ended.
            def pause():
                for name in ("pause.txt", "pause.attr"):
                    fd = None
                    while fd is None and proc.poll() is None:
                        try:
                            fd = os.open(os.path.join(rundir, name), os.O_RDONLY | os.O_NONBLOCK)
                        except OSError:
                            return
                        # A reader opened without a writer: wait for the writer's data or its end.
                        data = b""
                        while proc.poll() is None:
                            try:
                                chunk = os.read(fd, 65536)
                            except BlockingIOError:
                                threading.Event().wait(0.005)
                                continue
                            if chunk:
                                data += chunk
                                continue
                            if data:
                                break
                            threading.Event().wait(0.005)
                        os.close(fd)
                    if name == "pause.txt" and proc.poll() is None:
                        nonlocal what
                        what = "during the run: " + damage(rng, target)
            t = threading.Thread(target=pause)
            t.start()
        try:
            status = proc.wait(timeout=TIME_LIMIT)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            status = "timeout"
        if during:
            t.join()
    with open(os.path.join(rundir, "stderr.txt"), errors="replace") as f:
        stderr = f.read()
    last = ""
    if os.path.exists(os.path.join(rundir, "last")):
        with open(os.path.join(rundir, "last"), encoding="utf-8", errors="replace") as f:
            last = f.read()
    if "Sanitizer" in stderr or "runtime error" in stderr:
        verdict = "sanitizer report"
    elif status == 0:
        verdict = "ok"
    elif status == 1 and any(end in last for end in LOADING_ENDS):
        verdict = "ok: loading screen"
    elif status == 1 and DAMAGED_INDEX_END in last:
        verdict = "ok: damaged term index"
    elif status == "timeout":
        verdict = "timeout"
    else:
        verdict = f"status {status}"
    if "ERROR #" in last and verdict.startswith("ok") and DAMAGED_INDEX_END not in last:
        verdict = "error report"
    return verdict, what, keys, last, stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("seeker")
    parser.add_argument("builder")
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=20)
    parser.add_argument("--keep", default="")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="seeker-campaign-")
    counts = {}
    failed = 0
    try:
        database = os.path.join(work, "db")
        subprocess.run([args.builder, "--sample", "300", "--seed", "1", "--out", database], check=True,
                       stdout=subprocess.DEVNULL)
        for i in range(args.runs):
            verdict, what, keys, last, stderr = run_one(args, work, database, rng, i)
            when = "before" if i % 2 == 0 else "during" if what else "during, ended before the pause"
            kind = when + ", " + verdict
            counts[kind] = counts.get(kind, 0) + 1
            if not verdict.startswith("ok"):
                failed += 1
                print(f"run {i}: {verdict}; {what}\n  keys: {keys}\n{stderr}{last}", flush=True)
                if args.keep:
                    keep = os.path.join(args.keep, f"run-{i}")
                    shutil.copytree(os.path.join(work, "run"), keep, dirs_exist_ok=True)
                    with open(os.path.join(keep, "damage.txt"), "w") as f:
                        f.write(what + "\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.runs} runs, seed {args.seed}, {failed} failed")
    for kind in sorted(counts):
        print(f"  {counts[kind]:6}  {kind}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
