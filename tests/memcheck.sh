#!/usr/bin/env bash
# Runs the test suite under Valgrind's memcheck: a build directory of its own
# (build-memcheck, RelWithDebInfo, no sanitizers), every test through
# `ctest -T memcheck`, and the programs the tests start (seeker, seeker-build
# and the shell that starts them) traced as well, each process with a log of
# its own in build-memcheck/memcheck-logs (so ctest's own summary of the logs
# it looks for stays empty; the table at the end counts them). The terminal tests (e2e_*) run the
# program inside tmux, which is not traced, so they are left out. Fails when
# any process reports an invalid access, a use of an unset value or a leak.
# Suppressions: tests/valgrind.supp (system libraries and the shell only).
#
# usage: tests/memcheck.sh [extra ctest arguments, e.g. -R NAME]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${MEMCHECK_JOBS:-6}

cmake -S . -B build-memcheck -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEEKER_WERROR=ON >/dev/null
cmake --build build-memcheck -j "$jobs"

logs="$root/build-memcheck/memcheck-logs"
rm -rf "$logs" build-memcheck/Testing/Temporary/MemoryChecker.*.log
mkdir -p "$logs"
# System tools the tests start are not ours to check: they run untraced
# (setpriv as well, whose ordinary user could not write a log of its own).
skip='*/bash,*/tmux,*/cat,*/cmp,*/diff,*/sleep,*/lp,*/python3*,*/setpriv'
skip+=',*/man,*/groff,*/troff,*/grotty,*/preconv,*/tbl,*/nroff,*/col,*/mktemp,*/sed,*/grep,*/sort'
status=0
(cd build-memcheck && ctest -T memcheck -E '^e2e_' -j"$jobs" "$@" \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite "MemoryCheckCommandOptions=--log-file=$logs/%p.log --leak-check=full --error-exitcode=99 --trace-children=yes --trace-children-skip=$skip --num-callers=30" \
  --overwrite "MemoryCheckSuppressionFile=$root/tests/valgrind.supp" 2>&1 |
  grep -v '^Cannot find memory tester output file') || status=$?

# One line per program: processes checked, with errors, with leaks.
python3 - "$logs" <<'PY' || status=1
import glob, re, sys, collections
rows = collections.OrderedDict()
bad = []
for path in sorted(glob.glob(sys.argv[1] + "/*.log")):
    text = open(path, errors="replace").read()
    m = re.search(r"Command: (\S+)", text)
    prog = m.group(1).rsplit("/", 1)[-1] if m else "?"
    errors = sum(int(n) for n in re.findall(r"ERROR SUMMARY: (\d+) errors", text))
    leaked = sum(int(n.replace(",", "")) for n in
                 re.findall(r"(?:definitely|indirectly|possibly) lost: ([\d,]+) bytes", text))
    r = rows.setdefault(prog, [0, 0, 0, 0])
    r[0] += 1
    r[1] += errors > 0
    r[2] += errors
    r[3] += leaked > 0
    if errors or leaked:
        bad.append(path)
print("%-14s %9s %14s %8s %14s" % ("program", "processes", "with errors", "errors", "with leaks"))
for prog, (n, witherr, errs, withleak) in rows.items():
    print("%-14s %9d %14d %8d %14d" % (prog, n, witherr, errs, withleak))
for path in bad:
    print("memcheck: see " + path)
sys.exit(1 if bad else 0)
PY
exit "$status"
