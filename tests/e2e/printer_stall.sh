#!/usr/bin/env bash
# Printers that keep a printout waiting, in a real terminal: a printout to a
# command that never reads shows the printer problem box once the pipe is
# full and the printer's 5 seconds are over, and Escape there ends the
# printout with the set list kept; Alt-P in the viewer with a command that
# runs on leaves the viewer after the box instead of waiting for it; a
# printer file that is a named pipe gives the disk error at once.
# Usage: printer_stall.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: printer_stall.sh <seeker binary> <build dir>}
build=${2:?usage: printer_stall.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
copy_database "$sample" db

# Waits up to $1 seconds until the text shows anywhere on the screen.
wait_long() {
  local i
  for i in $(seq 1 $(($1 * 20))); do
    if capture | grep -qF -- "$2"; then return 0; fi
    sleep 0.05
  done
  return 1
}
# Starts the program with the printer $1 and opens the Sets menu after a
# company name search for INC.
start_with_printer() {
  start_to_field_menu "printer_seeker '$1'"
  keys Down Enter
  wait_screen "COMPANY NAME" || fail "the company name search did not open"
  keys I N C Enter
  wait_screen "COMPANY NAME: INC" || fail "the search made no set"
  wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
}
# Print a Set or Display a Set ($1: the Sets menu item's Down presses) of
# set 1 in the first order, in the format of the format menu's item $2.
choose() {
  keys Home; for _ in $(seq 1 "$1"); do keys Down; done; keys Enter
  wait_screen "of the set to be" || fail "no set question"
  keys 1 Enter
  wait_screen "Print by Zip Code" || wait_screen "by Zip Code" || fail "no order question"
  keys Home Enter
  wait_screen "Target Market Card" || fail "no format question"
  keys Home; for _ in $(seq 2 "$2"); do keys Down; done; keys Enter
}
leave() {
  exit_with_y
  keys clear Enter
  sleep 0.2
  tmux -L "$socket" clear-history -t e2e
}

start_shell
keys "printer_seeker() { '$seeker' --drive 'C=$scratch/db' --printer \"\$1\"; echo \"exit status \$?\"; }" Enter

# 1. Print a Set: set 1, the first order, profiles printed consecutively.
start_with_printer '|sleep 1000'
choose 4 3
wait_screen "Consecutive Printing" || fail "no print mode question"
keys Home Enter
wait_screen "Begin printing with what record number?" || fail "no start record question"
keys Enter
wait_screen "ALIGN PRINTHEAD" || fail "no alignment prompt"
keys x
wait_long 60 "PRINTER PROBLEM!" || fail "a command that never reads gave no printer problem"
keys Escape
wait_for 5 "Change Output Set" || fail "Escape at the printer problem did not end the printout"
capture | grep -qF "COMPANY NAME: INC" || fail "the set list is not kept"
leave

# 2. Alt-P in the viewer (Display a Set, a Target Market Card), then Escape:
# the box after the printer's 5 seconds, Escape back to the Sets menu.
start_with_printer '|sleep 20'
choose 3 2
wait_screen "RECORD #1 OF" || fail "the display did not start"
keys 0 M-p
wait_screen "ALIGN PRINTHEAD" || fail "Alt-P gave no alignment prompt"
keys x
sleep 0.5
keys Escape
wait_long 10 "PRINTER PROBLEM!" || fail "leaving the viewer did not show the printer problem in time"
keys Escape
wait_for 5 "Change Output Set" || fail "Escape at the printer problem did not leave the viewer"
leave

# 3. A named pipe as the printer file: the disk error at once.
mkfifo "$scratch/prnfifo" || fail "cannot make the named pipe"
start_with_printer "$scratch/prnfifo"
choose 4 2
wait_screen "Begin printing with what record number?" || fail "no start record question"
keys Enter
wait_screen "ALIGN PRINTHEAD" || fail "no alignment prompt"
keys x
wait_screen "DISK RELATED ERROR! 75  208" || fail "the named pipe gave no disk error"
keys Enter
wait_for 5 "COUNTY" || fail "the disk error did not go on to the field menu"
leave
check_terminal_restored "after the printouts"
echo "PASS"
