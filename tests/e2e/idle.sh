#!/usr/bin/env bash
# An idle Seeker in a real terminal costs nothing: on the bundled sample
# database in a detached tmux session of 80 x 25, the process is counted
# waking up (its context switches in /proc) while it waits at the main
# screen, in the Sets menu, and in the display paused on a record; and the
# display at speed 9 still runs on to the last record with the wall clock.
# Usage: idle.sh <seeker binary> <build dir>
# IDLE_SECONDS sets how long each wait is watched (3 unless set);
# IDLE_REPORT=1 prints the counts and IDLE_ALLOWED sets the bound.
set -u

seeker=${1:?usage: idle.sh <seeker binary> <build dir>}
build=${2:?usage: idle.sh <seeker binary> <build dir>}
seconds=${IDLE_SECONDS:-3}
# Wake-ups allowed in one watched wait: a stray one or two (a resize, the
# terminal's own traffic), never one a tick (about 18 a second).
allowed=${IDLE_ALLOWED:-3}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
cp -r "$sample" "$scratch/db" || fail "cannot copy the sample database"

# Every time the process went to sleep and was woken again, voluntarily or not.
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n + 0 }' "/proc/$1/status"
}

# Watches the idle program for $seconds and fails when it woke more often
# than allowed. $1 says where it waits.
check_idle() {
  local pid before after woke
  pid=$(seeker_pid)
  [ -n "$pid" ] || fail "no Seeker process to watch $1"
  # What the last key started (drawing, the Escape delay) settles first.
  sleep 0.3
  before=$(switches "$pid")
  sleep "$seconds"
  after=$(switches "$pid")
  woke=$((after - before))
  [ "${IDLE_REPORT:-0}" = 1 ] && echo "idle $1: $woke wake-ups in $seconds s"
  [ "$woke" -le "$allowed" ] || fail "Seeker woke $woke times in $seconds s $1"
}

start_shell --drive "C=$scratch/db"
start_to_field_menu
check_idle "at the main screen"

# PRODUCTS: STEEL makes a set and opens the Sets menu.
keys Down Down Enter
wait_screen "PRODUCTS" || fail "the PRODUCTS search screen did not open"
keys S T E E L Enter
wait_screen "PRODUCTS: STEEL" || fail "the search made no set"
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
check_idle "in the Sets menu"

# F6 and "0": the display paused on record 1.
keys F6
wait_for 3 "Set 1: PRODUCTS: STEEL" || fail "F6 did not show set 1"
keys 0
wait_for 5 "RECORD #1 OF " || fail "the record header does not show record 1"
total=$(row 5 | sed -n 's/.*RECORD #1 OF \([0-9]*\).*/\1/p')
[ -n "$total" ] || fail "no record count in the header"
[ "$total" -gt 8 ] || fail "the set is too small to watch the display run: $total records"
check_idle "in the display paused on a record"
row 5 | grep -qF "RECORD #1 OF $total" || fail "the paused display left record 1"

# Speed 9 from eight records before the end: one record a tick up to the
# last, where the display stays, paused.
keys C-End
wait_for 5 "RECORD #$total OF $total" || fail "Ctrl-End did not show the last record"
keys Left Left Left Left Left Left Left Left
wait_for 5 "RECORD #$((total - 8)) OF $total" || fail "Left did not go back eight records"
keys 9
for i in $(seq 1 400); do
  row 5 | grep -qF "RECORD #$total OF $total" && break
  sleep 0.05
done
row 5 | grep -qF "RECORD #$total OF $total" || fail "speed 9 did not run on to the last record"
check_idle "in the display paused on the last record"

keys F10
wait_screen "Are you sure you want to exit? (Y/N)" || fail "F10 did not ask to confirm the exit"
keys y
wait_for_prompt || fail "the program did not end"
check_terminal_restored "after the exit"
echo "PASS"
