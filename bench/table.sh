#!/bin/sh
# Runs every bench_* program of a build directory and bench/whole_process.py
# and prints one table of the rows they report: operation, data size,
# Seeker's time, the peer's time and Seeker's time over the peer's, and the
# ratio aimed at with whether it is met. The programs that search or format
# run twice, on the 65535-record database and on one of 1000 records
# (SEEKER_BENCH_RECORDS). Each program's full output goes to
# DIR/bench-logs/NAME.txt (NAME-1000.txt for the small run). Lines a program
# marks "@note" follow the table.
# Usage: bench/table.sh BUILD_DIR [MIN_TIME_SECONDS]
set -u
dir=${1:?build directory}
min_time=${2:-0.1}
logs="$dir/bench-logs"
mkdir -p "$logs"
rows="$logs/rows.tsv"
: > "$rows"
notes="$logs/notes.txt"
: > "$notes"
status=0
# Runs one program, with SEEKER_BENCH_RECORDS=$2 when given.
run() {
  program=$1
  name=$(basename "$program")
  log="$logs/$name${2:+-$2}.txt"
  echo "running $name${2:+ on $2 records}" >&2
  if ! SEEKER_BENCH_RECORDS=${2:-} "$program" --benchmark_color=false --benchmark_min_time="$min_time" > "$log" 2>&1; then
    echo "$name failed; see $log" >&2
    status=1
  fi
  grep -a '@row' "$log" | sed "s/^.*@row\t/${name#bench_}\t/" >> "$rows"
  grep -a '@note' "$log" | sed "s/^.*@note\t/${name#bench_}: /" >> "$notes"
}
for program in "$dir"/bench_*; do
  [ -x "$program" ] && [ -f "$program" ] || continue
  run "$program"
  case $(basename "$program") in
    bench_search_run|bench_prefix_search|bench_format_records) run "$program" 1000 ;;
  esac
done
# The whole-process timings (start-up and searches as processes, headless and
# in tmux) from their own script.
echo "running whole_process" >&2
if ! python3 "$(dirname "$0")/whole_process.py" "$dir" > "$logs/whole_process.txt" 2>&1; then
  echo "whole_process failed; see $logs/whole_process.txt" >&2
  status=1
fi
grep -a '@row' "$logs/whole_process.txt" | sed "s/^.*@row\t/whole_process\t/" >> "$rows"
awk -F'\t' '
  # A row whose data size is "MiB" gives memory, not time.
  function shown(s, unit) {
    if (unit == "MiB") return sprintf("%.2f MiB", s)
    if (s >= 1) return sprintf("%.3f s", s)
    if (s >= 1e-3) return sprintf("%.3f ms", s * 1e3)
    if (s >= 1e-6) return sprintf("%.3f us", s * 1e6)
    return sprintf("%.1f ns", s * 1e9)
  }
  BEGIN {
    line = "----------------------------------------------------------------------------------------------------------------------------------------------"
    printf "%-16s %-52s %-22s %12s %12s %8s %8s %4s\n", "program", "operation", "data size", "Seeker", "peer", "ratio", "goal", "met"
    print line
  }
  {
    goal = ($7 == "" || $7 + 0 == 0) ? "-" : sprintf("%.2f", $7)
    met = goal == "-" ? "" : ($6 + 0 <= $7 + 0 ? "yes" : "NO")
    printf "%-16s %-52s %-22s %12s %12s %8s %8s %4s\n", $1, $2, $3, shown($4, $3), shown($5, $3), $6, goal, met
  }
  END {
    print line
    print "ratio = Seeker'\''s time over the peer'\''s (below 1: Seeker is faster); goal = the ratio aimed at"
  }
' "$rows"
# What a program reports beside its times (a peak memory, say), one line each.
cat "$notes"
exit $status
