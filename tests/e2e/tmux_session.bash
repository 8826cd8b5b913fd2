# Shared harness of the terminal tests, sourced by tests/e2e/*.sh: a private
# tmux server with one 80 x 25 pane running an interactive shell in an empty
# scratch directory (drive C:), and the helpers the tests use to type keys,
# read the screen and check that the terminal came back to normal.
# The sourcing script sets `seeker` (the binary) before sourcing.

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

capture() { tmux -L "$socket" capture-pane -p -t e2e "$@"; }
row() { capture | sed -n "${1}p"; }
keys() { tmux -L "$socket" send-keys -t e2e "$@"; }
alternate_on() { tmux -L "$socket" display -p -t e2e '#{alternate_on}'; }

# Waits until the given row contains the text (up to 5 seconds).
wait_for() {
  local r=$1 text=$2 i
  for i in $(seq 1 100); do
    if row "$r" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Waits until the text shows anywhere on the screen (up to 5 seconds).
wait_screen() {
  local i
  for i in $(seq 1 100); do
    if capture | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Waits until the shell has printed the program's exit status.
wait_for_prompt() {
  local i
  for i in $(seq 1 100); do
    if capture -S - | grep -q '^exit status'; then return 0; fi
    sleep 0.05
  done
  return 1
}

# The program of this test: the child of the pane's shell (never another
# test's process that happens to run the same binary).
seeker_pid() {
  pgrep -P "$(tmux -L "$socket" display -p -t e2e '#{pane_pid}')" || true
}

# After the program ended: the alternate screen is off and the shell's
# terminal is back in canonical mode with echo. $1 says after what.
check_terminal_restored() {
  local i modes
  [ "$(alternate_on)" = 0 ] || fail "the alternate screen is still on $1"
  keys "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)'" Enter
  for i in $(seq 1 100); do
    if capture | grep -qx -- '-\?icanon'; then break; fi
    sleep 0.05
  done
  modes=$(capture)
  echo "$modes" | grep -qx 'icanon' || fail "the terminal is not back in canonical mode $1"
  echo "$modes" | grep -qx 'echo' || fail "the terminal does not echo again $1"
}

# Starts the shell; `run_seeker` then starts the program with the given
# arguments and prints its exit status when it ends.
start_shell() {
  tmux -L "$socket" -f "$conf" new-session -d -s e2e -x 80 -y 25 \
    "cd '$scratch' && PS1='e2e\$ ' exec bash --norc --noprofile -i" || fail "cannot start tmux"
  wait_for 1 'e2e$' || fail "the shell did not start"
  local args="" a
  for a in "$@"; do args="$args '$a'"; done
  keys "run_seeker() { '$seeker'$args; echo \"exit status \$?\"; }" Enter
}

# From the shell prompt to the main screen: starts the program (the command
# $1, `run_seeker` when none is given), passes the first screen and the two
# title screens with Enter, and waits for the field menu.
start_to_field_menu() {
  keys "${1:-run_seeker}" Enter
  wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear"
  keys Enter
  wait_screen "C A L D E N   V A N T O R I U M" || fail "the first title screen did not appear"
  keys Enter
  wait_screen "HOW TO BEGIN" || fail "the second title screen did not appear"
  keys Enter
  wait_for 5 "COUNTY" || fail "the field menu did not open"
}

# From a screen where F10 asks the exit question: F10 and Y, and the
# program ends.
exit_with_y() {
  keys F10
  wait_for 14 "Are you sure you want to exit? (Y/N)" || fail "F10 did not ask the exit question"
  keys Y
  wait_for_prompt || fail "Y did not end the program"
}

# Copies the database directory $1 into the scratch directory as $2, so that
# terminal tests in parallel never share one database (a Seeker refuses a
# database another one holds).
copy_database() {
  cp -r "$1" "$scratch/$2" || fail "cannot copy the database $1"
}
