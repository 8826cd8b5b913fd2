#!/usr/bin/env bash
# A terminal that goes away without a hangup signal: Seeker runs in its own
# session (as under runuser, su or some ssh set-ups, where the signal is not
# passed on), in a detached tmux session of 80 x 25, and the tmux server is
# killed. Whether it waits at the main screen, shows a set in the display
# or prints (slowed to speed 1, so that it is still printing), the process
# is gone within a second, using next to no processor time in that second,
# and leaves no temporary file behind. (An export runs too fast to be
# caught half-way by hand; its keyboard polls meet the same check, which
# the backend's own test covers for every kind of read.)
# Usage: hangup.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: hangup.sh <seeker binary> <build dir>}
build=${2:?usage: hangup.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 0; }

# The wrapper that keeps the hangup from the program: it starts Seeker in a
# session of its own, ignores the signal itself, and writes Seeker's exit
# status and processor seconds when Seeker ends.
cat >"$scratch/detached.py" <<'PY'
import os, signal, sys
pid = os.fork()
if pid == 0:
    os.setsid()
    os.execv(sys.argv[2], sys.argv[2:])
signal.signal(signal.SIGHUP, signal.SIG_IGN)
_, status, usage = os.wait4(pid, 0)
with open(sys.argv[1], "w") as out:
    out.write(f"{os.waitstatus_to_exitcode(status)} {usage.ru_utime + usage.ru_stime:.3f}\n")
PY

# Processor seconds a live process has used, from /proc.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"
}

# One case: a fresh tmux server with Seeker on a copy of the sample, the
# keys of "$@" typed to reach the state to test, then the server killed.
run_case() {
  local name=$1
  shift
  local db="$scratch/db-$name" result="$scratch/result-$name" wrapper pid before i
  cp -r "$sample" "$db" || fail "cannot copy the sample database"
  rm -f "$result"
  tmux -L "$socket" kill-server >/dev/null 2>&1
  tmux -L "$socket" -f "$conf" new-session -d -s e2e -x 80 -y 25 \
    "cd '$scratch' && exec python3 '$scratch/detached.py' '$result' '$seeker' --drive 'C=$db' --printer '$scratch/prn-$name.txt'" ||
    fail "cannot start tmux"
  wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "$name: the first screen did not appear"
  keys Enter
  wait_screen "C A L D E N   V A N T O R I U M" || fail "$name: the first title screen did not appear"
  keys Enter
  wait_screen "HOW TO BEGIN" || fail "$name: the second title screen did not appear"
  keys Enter
  wait_for 5 "COUNTY" || fail "$name: the field menu did not open"
  "$@"
  wrapper=$(tmux -L "$socket" display -p -t e2e '#{pane_pid}')
  pid=$(pgrep -P "$wrapper")
  [ -n "$pid" ] || fail "$name: no Seeker process"
  before=$(cpu_seconds "$pid")
  tmux -L "$socket" kill-server
  for i in $(seq 1 20); do
    [ -d "/proc/$pid" ] || break
    sleep 0.05
  done
  [ -d "/proc/$pid" ] && { kill -9 "$pid"; echo "FAIL: $name: Seeker still runs a second after its terminal went away"; exit 1; }
  for i in $(seq 1 40); do
    [ -s "$result" ] && break
    sleep 0.05
  done
  [ -s "$result" ] || { echo "FAIL: $name: the wrapper reported no end"; exit 1; }
  read -r status total <"$result"
  [ "$status" = 129 ] || { echo "FAIL: $name: exit status $status, not the hangup's 129"; exit 1; }
  awk -v a="$total" -v b="$before" 'BEGIN { exit !(a - b < 0.05) }' ||
    { echo "FAIL: $name: Seeker used $total - $before s of processor time after the hangup"; exit 1; }
  if ls -A "$db" | grep -q '\.seeker-'; then
    echo "FAIL: $name: a temporary file was left: $(ls -A "$db" | grep '\.seeker-')"
    exit 1
  fi
}

# PRODUCTS: STEEL makes set 1 and opens the Sets menu.
steel() {
  keys Down Down Enter
  wait_screen "PRODUCTS" || fail "the PRODUCTS search screen did not open"
  keys S T E E L Enter
  wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
}
# The Sets menu's item $1 for set 1, then its order and format questions:
# the stored order, the Complete Company Profile, consecutive.
set_one() {
  keys Home
  local i
  for i in $(seq 2 "$1"); do keys Down; done
  keys Enter
  wait_screen "of the set to be" || fail "no set number question"
  keys 1 Enter
  wait_screen "by Zip Code" || fail "no order question"
  keys Enter
  wait_screen "Complete Company Profile" || fail "no format question"
  keys End Enter
  wait_screen "Consecutive Printing" || fail "no print mode question"
  keys Enter
}

at_main_screen() { :; }
in_the_display() {
  steel
  keys F6
  wait_for 3 "Set 1: PRODUCTS: STEEL" || fail "F6 did not show set 1"
}
printing() {
  steel
  set_one 5
  wait_screen "Begin printing with what record number?" || fail "no start record question"
  keys Enter
  wait_screen "ALIGN PRINTHEAD" || fail "no alignment prompt"
  # The slowest speed keeps the printout going while the terminal goes.
  keys Enter 1
  wait_screen "RECORD #" || fail "the printout did not start"
}
run_case main at_main_screen
run_case display in_the_display
run_case printout printing
echo "PASS"
