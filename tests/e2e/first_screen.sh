#!/usr/bin/env bash
# The first screen in a real terminal: Seeker runs in a detached tmux session
# of 80 x 25; the first screen shows, Alt-C changes its colours but not its
# text, Enter shows the loading message, and when the program ends the
# terminal is back in its normal mode.
# Usage: first_screen.sh <seeker binary> [build dir]
set -u

seeker=${1:?usage: first_screen.sh <seeker binary> [build dir]}
build=${2:-}

source "$(dirname "$0")/tmux_session.bash"

# The loading message must stay on screen while the database loads: the
# program runs under strace, which holds up the opening of the dictionary
# on drive C: for a few seconds, as a slow drive would. (A named pipe would
# not do: the program refuses to open one rather than wait on it.) Without
# strace, or where it may not trace, that part of the test is left out.
real_seeker=$seeker
: >"$scratch/DIRDAT.WJP"
slow_open=0
if command -v strace >/dev/null 2>&1 &&
  strace -o /dev/null -e trace=none true >/dev/null 2>&1; then
  slow_open=1
  seeker="$scratch/slow_seeker"
  cat >"$seeker" <<SLOW
#!/bin/sh
exec strace -o /dev/null -P "$scratch/DIRDAT.WJP" -e trace=openat -e inject=openat:delay_enter=2s '$real_seeker' "\$@"
SLOW
  chmod +x "$seeker"
fi
# The program itself: under strace, the child of the tracer.
program_pid() {
  local pid
  pid=$(seeker_pid)
  if [ "$slow_open" = 1 ] && [ -n "$pid" ]; then pid=$(pgrep -P "$pid" || true); fi
  echo "$pid"
}

start_shell
keys "run_seeker" Enter

wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear"
wait_for 20 "below, then PRESS ALT-C before continuing..." || fail "the second line of the first screen is missing"
wait_for 25 "PRESS ENTER TO CONTINUE" || fail "the Enter prompt is missing on row 25"
[ "$(alternate_on)" = 1 ] || fail "the alternate screen is not in use"

# The box of the first screen: corners at rows 18 and 21, columns 14 and 67.
line18=$(row 18)
[ "${line18:13:1}" = "┌" ] || fail "row 18 column 14 is not the box corner: '${line18:13:1}'"
[ "${line18:66:1}" = "┐" ] || fail "row 18 column 67 is not the box corner: '${line18:66:1}'"
line21=$(row 21)
[ "${line21:13:1}" = "└" ] || fail "row 21 column 14 is not the box corner: '${line21:13:1}'"

text_before=$(capture)
colour_before=$(capture -e)

keys M-c
changed=0
for i in $(seq 1 100); do
  if [ "$(capture -e)" != "$colour_before" ]; then changed=1; break; fi
  sleep 0.05
done
[ "$changed" = 1 ] || fail "Alt-C did not change the colours"
[ "$(capture)" = "$text_before" ] || fail "Alt-C changed the text of the first screen"

keys Enter
if [ "$slow_open" = 1 ]; then
  # The loading message at row 14, column 30 while the program loads.
  loading="    Loading Seeker...   "
  wait_for 14 "    Loading Seeker..." || fail "Enter did not show the loading message \"$loading\" at row 14, column 30"
  line14=$(row 14)
  [ "${line14:29:21}" = "    Loading Seeker..." ] || fail "the loading message is not at column 30: '$line14'"
  # SIGTERM while the program loads ends it; the terminal must come back.
  pid=$(program_pid)
  [ -n "$pid" ] || fail "the program was not found while it loads"
  kill -TERM "$pid"
  wait_for_prompt || fail "the program did not end"
  capture -S - | grep -q '^exit status 143' || fail "SIGTERM did not end the program with status 143"
else
  echo "NOTE: no strace that may trace here; the loading message is not checked"
  pid=$(program_pid)
  if [ -n "$pid" ]; then kill -TERM "$pid"; fi
  wait_for_prompt || fail "the program did not end"
fi
check_terminal_restored "after the end"

# A second run ended by SIGTERM on the first screen: status 128 + 15 and the
# terminal restored.
keys "clear; run_seeker" Enter
wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear on the second run"
pid=$(program_pid)
[ -n "$pid" ] || fail "the program of the second run was not found"
kill -TERM "$pid"
wait_for_prompt || fail "SIGTERM did not end the program"
capture -S - | grep -q '^exit status 143' || fail "SIGTERM did not end the program with status 143"
check_terminal_restored "after SIGTERM"

echo "PASS: first screen, Alt-C, loading message and terminal restore"
exit 0
