#!/usr/bin/env bash
# Keys in a real terminal that the user cannot see or cannot type: Seeker runs
# on the bundled sample database in a detached tmux session. Shrunk below
# 80 x 25, it shows its message and a search typed blind makes no set; enlarged,
# the screen is as it was, and the same keys typed now do make the set. Alt-1
# opens help, Alt-5 the Sets menu, Alt-0 and Ctrl-C the exit question, and a
# SIGINT from outside ends the program with the terminal restored.
# Usage: terminal_keys.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: terminal_keys.sh <seeker binary> <build dir>}
build=${2:?usage: terminal_keys.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"

resize() { tmux -L "$socket" resize-window -t e2e -x "$1" -y "$2" || fail "cannot resize the window to $1 x $2"; }

# Waits until the whole screen, text and colours, is the given one (up to 5 seconds).
wait_whole_screen() {
  local text=$1 colours=$2 i
  for i in $(seq 1 100); do
    if [ "$(capture)" = "$text" ] && [ "$(capture -e)" = "$colours" ]; then return 0; fi
    sleep 0.05
  done
  return 1
}

# Waits until the text is no longer anywhere on the screen (up to 5 seconds).
wait_gone() {
  local i
  for i in $(seq 1 100); do
    if ! capture | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

copy_database "$sample" db
start_shell --drive "D=$scratch/db"
start_to_field_menu
wait_for 23 "SEARCH SET=0   OUTPUT SET=0" || fail "the status line is missing"
text_before=$(capture)
colours_before=$(capture -e)

# Too small: the message, and a search on PRODUCTS typed blind.
resize 70 20
wait_for 1 "Seeker needs a terminal of at least 80 x 25; this one is 70x20." ||
  fail "the too-small message did not appear"
keys Down Down Enter S T E E L Enter
resize 80 25
wait_whole_screen "$text_before" "$colours_before" ||
  fail "the screen after enlarging is not the screen before shrinking (or a key typed blind was acted on)"

# The same keys with the page in sight make the set: the blind ones would have.
keys Down Down Enter
wait_screen "PRODUCTS" || fail "the PRODUCTS search screen did not open"
keys S T E E L Enter
wait_screen "PRODUCTS: STEEL" || fail "the search typed in sight made no set"
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
# Set 1 is the only set: nothing typed blind was acted on even later.
wait_for 23 "SEARCH SET=0   OUTPUT SET=1   " || fail "the search in sight did not make set 1 the output set"
line11=$(row 11)
[ "${line11:1:4}" = "   1" ] && [[ "${line11:1:40}" == *" PRODUCTS: STEEL "* ]] ||
  fail "set 1 is not the search in sight: '$line11'"
line12=$(row 12)
[ -z "$(echo "${line12:1:48}" | tr -d ' ')" ] || fail "a second set was made: '$line12'"
keys Escape
wait_gone "Change Output Set" || fail "Escape did not leave the Sets menu"

# Alt with a digit for the function key of that number.
keys M-1
wait_for 4 "PgUp                     ESC to exit                      PgDn" || fail "Alt-1 did not open help"
keys M-5
wait_screen "Change Output Set" || fail "Alt-5 did not open the Sets menu"
wait_gone "ESC to exit" || fail "Alt-5 did not leave help"
keys M-0
wait_for 14 "Are you sure you want to exit? (Y/N)" || fail "Alt-0 did not ask the exit question"
keys N
wait_gone "Are you sure you want to exit?" || fail "N did not take back the exit question"
[ -z "$(capture -S - | grep '^exit status')" ] || fail "N ended the program"

# Ctrl-C asks the same question, and Y ends the program normally.
keys C-c
wait_for 14 "Are you sure you want to exit? (Y/N)" || fail "Ctrl-C did not ask the exit question"
keys Y
wait_for_prompt || fail "Y after Ctrl-C did not end the program"
capture -S - | grep -q '^exit status 0$' || fail "the program did not end with status 0 after Ctrl-C and Y"
check_terminal_restored "after Ctrl-C and Y"

# A SIGINT from outside still ends the program at once, terminal restored.
keys "clear; run_seeker" Enter
wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear on the second run"
pid=$(seeker_pid)
[ -n "$pid" ] || fail "the program of the second run was not found"
kill -INT "$pid"
wait_for_prompt || fail "SIGINT did not end the program"
capture -S - | grep -q '^exit status 130$' || fail "SIGINT did not end the program with status 130"
check_terminal_restored "after SIGINT"

echo "PASS: keys dropped on a too-small terminal, Alt-1, Alt-5, Alt-0 and Ctrl-C, SIGINT"
exit 0
