#!/usr/bin/env bash
# Builds the fuzz targets (build directory build-fuzz: clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every target for
# SECONDS on a temporary copy of its seed corpus tests/fuzz/corpus_NAME, at
# most FUZZ_PARALLEL (default 4) at a time, each in a process of its own.
# Fails when any target reports a crash, a leak, undefined behaviour, a hang
# of more than 10 seconds on one input or running out of memory; the
# reproducing input and the log are kept and named. Prints per target the
# runs, the seconds and the coverage reached.
#
# usage: tests/fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:?usage: tests/fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(dictionary record termindex postings range order notes setlist keyscript csv schema format export print)
fi
parallel=${FUZZ_PARALLEL:-4}

cxx=$(command -v clang++-14 || command -v clang++ || true)
cc=$(command -v clang-14 || command -v clang || true)
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "fuzz: clang is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_COMPILER="$cc" -DSEEKER_FUZZ=ON -DSEEKER_SAMPLE=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j "${FUZZ_BUILD_JOBS:-4}"

work=$(mktemp -d "${TMPDIR:-/tmp}/seeker-fuzz-run.XXXXXX")
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local name=$1
  cp -r "tests/fuzz/corpus_$name" "$work/corpus_$name"
  mkdir -p "$work/found_$name"
  local status=0
  "build-fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/found_$name/" "$work/corpus_$name" >"$work/$name.log" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

for name in "${targets[@]}"; do
  [ -x "build-fuzz/fuzz_$name" ] || { echo "fuzz: no target fuzz_$name" >&2; exit 1; }
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$name" &
done
wait

failed=0
printf '%-12s %10s %8s %8s  %s\n' target runs seconds coverage result
for name in "${targets[@]}"; do
  log="$work/$name.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //' || true)
  status=$(cat "$work/$name.status")
  found=$(ls -A "$work/found_$name")
  if [ "$status" = 0 ] && [ -z "$found" ]; then
    result=ok
  else
    result="FINDING (status $status): log $log, inputs in $work/found_$name"
    failed=1
  fi
  printf '%-12s %10s %8s %8s  %s\n' "$name" "${runs:-?}" "${secs:-?}" "${cov:-?}" "$result"
done

if [ "$failed" = 0 ] && [ "${FUZZ_KEEP:-0}" != 1 ]; then
  rm -rf "$work"
else
  echo "fuzz: the logs and corpora are in $work"
fi
exit "$failed"
