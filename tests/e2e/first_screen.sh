#!/usr/bin/env bash
# The first screen in a real terminal: Seeker runs in a detached tmux session
# of 80 x 25; the first screen shows, Alt-C changes its colours but not its
# text, Enter shows the loading message, and when the program ends the
# terminal is back in its normal mode.
# Usage: first_screen.sh <seeker binary> [build dir]
set -u

seeker=${1:?usage: first_screen.sh <seeker binary> [build dir]}
build=${2:-}

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi
case "$seeker" in /*) ;; *) seeker="$PWD/$seeker" ;; esac
if [ ! -x "$seeker" ]; then
  echo "FAIL: no seeker binary at $seeker"
  exit 1
fi

# Characters are compared as Unicode, and tmux shows UTF-8 only in a UTF-8 locale.
export LC_ALL=C.UTF-8
unset TMUX
socket="seeker-e2e-$$-$RANDOM"
scratch=$(mktemp -d)
conf="$scratch/tmux.conf"
# The dictionary is a named pipe that nobody writes: the database loading
# waits on it, so the loading message stays on screen until the test ends
# the program.
mkfifo "$scratch/DIRDAT.WJP" || { echo "FAIL: cannot make a named pipe"; exit 1; }
cat >"$conf" <<'CONF'
set -g default-terminal "tmux-256color"
set -g escape-time 0
set -g status off
CONF
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- last screen ----"
  tmux -L "$socket" capture-pane -p -t e2e 2>/dev/null
  echo "---------------------"
  exit 1
}

# The program starts from a shell so that the shell's terminal modes can be
# checked after the program ends. It runs in an empty scratch directory, so
# that nothing is written into the source tree.
args=""
tmux -L "$socket" -f "$conf" new-session -d -s e2e -x 80 -y 25 \
  "cd '$scratch' && PS1='e2e\$ ' exec bash --norc --noprofile -i" || fail "cannot start tmux"

capture() { tmux -L "$socket" capture-pane -p -t e2e "$@"; }
row() { capture | sed -n "${1}p"; }

# Waits until the given row contains the text (up to 5 seconds).
wait_for() {
  local r=$1 text=$2 i
  for i in $(seq 1 100); do
    if row "$r" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

wait_for 1 'e2e$' || fail "the shell did not start"
tmux -L "$socket" send-keys -t e2e "exec_seeker() { '$seeker' $args; echo \"exit status \$?\"; }; exec_seeker" Enter

wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear"
wait_for 20 "below, then PRESS ALT-C before continuing..." || fail "the second line of the first screen is missing"
wait_for 25 "PRESS ENTER TO CONTINUE" || fail "the Enter prompt is missing on row 25"
[ "$(tmux -L "$socket" display -p -t e2e '#{alternate_on}')" = 1 ] || fail "the alternate screen is not in use"

# The box of the first screen: corners at rows 18 and 21, columns 14 and 67.
line18=$(row 18)
[ "${line18:13:1}" = "┌" ] || fail "row 18 column 14 is not the box corner: '${line18:13:1}'"
[ "${line18:66:1}" = "┐" ] || fail "row 18 column 67 is not the box corner: '${line18:66:1}'"
line21=$(row 21)
[ "${line21:13:1}" = "└" ] || fail "row 21 column 14 is not the box corner: '${line21:13:1}'"

text_before=$(capture)
colour_before=$(capture -e)

tmux -L "$socket" send-keys -t e2e M-c
changed=0
for i in $(seq 1 100); do
  if [ "$(capture -e)" != "$colour_before" ]; then changed=1; break; fi
  sleep 0.05
done
[ "$changed" = 1 ] || fail "Alt-C did not change the colours"
[ "$(capture)" = "$text_before" ] || fail "Alt-C changed the text of the first screen"

tmux -L "$socket" send-keys -t e2e Enter
# The loading message at row 14, column 30 while the program loads.
loading="    Loading Seeker...   "
wait_for 14 "    Loading Seeker..." || fail "Enter did not show the loading message \"$loading\" at row 14, column 30"
line14=$(row 14)
[ "${line14:29:21}" = "    Loading Seeker..." ] || fail "the loading message is not at column 30: '$line14'"

# End the program from outside if it still runs; the terminal must come back.
pid=$(pgrep -n -f -- "^$seeker" || true)
if [ -n "$pid" ]; then kill -TERM "$pid"; fi
wait_for_prompt() {
  local i
  for i in $(seq 1 100); do
    if capture -S - | grep -q '^exit status'; then return 0; fi
    sleep 0.05
  done
  return 1
}
wait_for_prompt || fail "the program did not end"
[ "$(tmux -L "$socket" display -p -t e2e '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on after the end"
if [ -n "$pid" ]; then
  capture -S - | grep -q '^exit status 143' || fail "SIGTERM did not end the program with status 143"
fi

tmux -L "$socket" send-keys -t e2e "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)'" Enter
for i in $(seq 1 100); do
  if capture | grep -qx -- '-\?icanon'; then break; fi
  sleep 0.05
done
modes=$(capture)
echo "$modes" | grep -qx 'icanon' || fail "the terminal is not back in canonical mode"
echo "$modes" | grep -qx 'echo' || fail "the terminal does not echo again"

# A second run ended by SIGTERM on the first screen: status 128 + 15 and the
# terminal restored.
tmux -L "$socket" send-keys -t e2e "clear; exec_seeker" Enter
wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear on the second run"
pid=$(pgrep -n -f -- "^$seeker" || true)
[ -n "$pid" ] || fail "the program of the second run was not found"
kill -TERM "$pid"
wait_for_prompt || fail "SIGTERM did not end the program"
capture -S - | grep -q '^exit status 143' || fail "SIGTERM did not end the program with status 143"
[ "$(tmux -L "$socket" display -p -t e2e '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on after SIGTERM"
tmux -L "$socket" send-keys -t e2e "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)'" Enter
for i in $(seq 1 100); do
  if capture | grep -qx -- '-\?icanon'; then break; fi
  sleep 0.05
done
modes=$(capture)
echo "$modes" | grep -qx 'icanon' || fail "the terminal is not back in canonical mode after SIGTERM"
echo "$modes" | grep -qx 'echo' || fail "the terminal does not echo again after SIGTERM"

echo "PASS: first screen, Alt-C, loading message and terminal restore"
exit 0
