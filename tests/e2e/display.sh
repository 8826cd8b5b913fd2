#!/usr/bin/env bash
# The display in a real terminal: Seeker runs on the bundled sample database
# in a detached tmux session of 80 x 25; a company name search makes a set,
# F6 shows it record by record, "0" pauses, the arrows change records and
# scroll, Ctrl-End and "9" reach the last record, Alt-U adds a note that then
# shows on the record, and Escape goes back to the Sets menu.
# Usage: display.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: display.sh <seeker binary> <build dir>}
build=${2:?usage: display.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
# The notes are written into the database: work on a copy as drive C:.
cp -r "$sample" "$scratch/db" || fail "cannot copy the sample database"

start_shell --drive "C=$scratch/db"
start_to_field_menu

# PRODUCTS (the third field): STEEL.
keys Down Down Enter
wait_screen "PRODUCTS" || fail "the PRODUCTS search screen did not open"
keys S T E E L Enter
wait_screen "PRODUCTS: STEEL" || fail "the search made no set"
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"

# F6: the display of set 1, paused at once.
keys F6
wait_for 3 "Set 1: PRODUCTS: STEEL" || fail "F6 did not show set 1"
keys 0
wait_for 5 "RECORD #1 OF " || fail "the record header does not show record 1"
total=$(row 5 | sed -n 's/.*RECORD #1 OF \([0-9]*\).*/\1/p')
[ -n "$total" ] || fail "no record count in the header"
wait_for 25 "0-9=Speed" || fail "the control line is missing"

keys Right
wait_for 5 "RECORD #2 OF $total" || fail "Right did not show record 2"
keys Left
wait_for 5 "RECORD #1 OF $total" || fail "Left did not go back to record 1"
keys Down
wait_for 5 "LINE 2 of" || fail "Down did not scroll the record"
keys Up
wait_for 5 "LINE 1 of" || fail "Up did not scroll back"

# Ctrl-End shows the last record; from the one before it, "9" runs on to
# the last and stays there, paused.
keys C-End
wait_for 5 "RECORD #$total OF $total" || fail "Ctrl-End did not show the last record"
keys Left
wait_for 5 "RECORD #$((total - 1)) OF $total" || fail "Left did not show the record before the last"
keys 9
for i in $(seq 1 200); do
  row 5 | grep -qF "RECORD #$total OF $total" && break
  sleep 0.05
done
row 5 | grep -qF "RECORD #$total OF $total" || fail "speed 9 did not reach the last record"
sleep 0.5
row 5 | grep -qF "RECORD #$total OF $total" || fail "the display did not stay on the last record"

# Alt-U: a note typed as it is kept, shown at the end of the record.
keys M-u
wait_screen 'INPUT "NAME" FIELD ENTRY (30 CHAR MAX)' || fail "Alt-U did not open the note editor"
keys -l "Call back in May"
keys Enter
wait_screen 'INPUT "DATA" FIELD ENTRY (40 CHAR MAX)' || fail "the note editor did not ask for the second note"
keys Enter
wait_screen "Call back in May" || fail "the new note does not show on the record"

keys Escape
wait_screen "Change Output Set" || fail "Escape did not go back to the Sets menu"
exit_with_y
check_terminal_restored "after the display"
echo "PASS"
