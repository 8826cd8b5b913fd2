#!/usr/bin/env bash
# Output in a real terminal with the real clock: the display's show stands
# still while the terminal is too small to show it; in runs from the Sets
# menu F5 at the jump question, at the note editor's first line and at the
# start record question goes to the Sets menu (the last printing nothing),
# F3 at the editor's second line to the field menu, and F10 at the start
# record question asks the exit question, after which N returns to it; at
# speed 9, the labels of a set (551 on the bundled sample) to the printer
# file and its profiles to disk run to
# their end, and the time each took is printed (a paced wait would take
# a tick a record, 30 seconds).
# Usage: output_keys.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: output_keys.sh <seeker binary> <build dir>}
build=${2:?usage: output_keys.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"

resize() { tmux -L "$socket" resize-window -t e2e -x "$1" -y "$2" || fail "cannot resize the window to $1 x $2"; }
# Item n of the open list.
item() {
  keys Home
  local i
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
}
# "Display a Set" of set 1 in the first order as cards, from the Sets menu.
display_cards() {
  item 4
  wait_screen "used:" || fail "Display a Set did not ask for the set"
  keys 1 Enter
  wait_screen "Display by Zip Code" || fail "the order question did not come"
  keys Enter
  wait_screen "Mailing Label" || fail "the format question did not come"
  item 2
  wait_for 5 "RECORD #1 OF " || fail "the display did not start"
}

copy_database "$sample" db
start_shell --drive "C=$scratch/db" --printer "$scratch/printer.txt"
start_to_field_menu

# COMPANY NAME (the second field): INC, set 1.
item 2
wait_screen "Free Term Entry For:" || fail "the COMPANY NAME search screen did not open"
keys I N C Enter
wait_screen "COMPANY NAME: INC" || fail "the search made no set"
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"

# The display at speed 5 (4 seconds a record), with the terminal too small
# for 6 seconds: record 1 is still shown when the screen is back.
display_cards
resize 70 20
wait_for 1 "Seeker needs a terminal of at least 80 x 25" || fail "the too-small message did not appear"
sleep 6
resize 80 25
wait_for 5 "RECORD #" || fail "the display did not come back"
row 5 | grep -qF "RECORD #1 OF " || fail "the show went on while it could not be seen: $(row 5)"

# F5 at the jump question and at the note editor's first line of this run
# from the Sets menu goes to the Sets menu; F3 at its second line to the
# field menu.
keys M-j
wait_screen "Jump to what record number?" || fail "Alt-J did not ask for a record"
keys F5
wait_screen "Change Output Set" || fail "F5 at the jump question did not go to the Sets menu"
display_cards
keys M-u
wait_screen 'INPUT "NAME" FIELD ENTRY (30 CHAR MAX)' || fail "Alt-U did not open the note editor"
keys F5
wait_screen "Change Output Set" || fail "F5 at the note editor's first line did not go to the Sets menu"
display_cards
keys M-u
wait_screen 'INPUT "NAME" FIELD ENTRY (30 CHAR MAX)' || fail "Alt-U did not open the note editor"
keys Enter
wait_screen 'INPUT "DATA" FIELD ENTRY (40 CHAR MAX)' || fail "the note editor did not ask for the second note"
keys F3
wait_for 5 "COUNTY" || fail "F3 at the note editor's second line did not go to the field menu"
capture | grep -qF "RECORD #" && fail "F3 left the display standing"
keys F5
wait_screen "Change Output Set" || fail "F5 did not open the Sets menu"

# "Print a Set" of set 1 as cards: F10 at the start record question, N, then
# F5 goes to the Sets menu and nothing is printed.
item 5
wait_screen "used:" || fail "Print a Set did not ask for the set"
keys 1 Enter
wait_screen "Print by Zip Code" || fail "the order question did not come"
keys Enter
wait_screen "Mailing Label" || fail "the format question did not come"
item 2
wait_screen "Begin printing with what record number?" || fail "the start record question did not come"
keys F10
wait_screen "Are you sure you want to exit? (Y/N)" || fail "F10 did not ask the exit question"
keys N
wait_screen "Begin printing with what record number?" || fail "N did not return to the start record question"
keys F5
wait_screen "Change Output Set" || fail "F5 did not go to the Sets menu"
capture | grep -qF "ALIGN PRINTHEAD" && fail "F5 started the printout"
[ -e "$scratch/printer.txt" ] && fail "F5 at the start record question printed"

# PRODUCTS (the third field): TOOLS makes set 2 (551 companies on the
# bundled sample, fewer on the smaller sample of the sanitizer build).
keys F3
wait_for 5 "COUNTY" || fail "F3 did not open the field menu"
item 3
wait_screen "Free Term Entry For:" || fail "the PRODUCTS search screen did not open"
keys T O O L S Enter
wait_screen "PRODUCTS: TOOLS" || fail "the search made no set"
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
wait_for 12 "PRODUCTS: TOOLS" || fail "set 2 is not PRODUCTS: TOOLS: $(row 12)"
count=$(row 12 | awk '{ print $3 }')
[ "$count" -gt 50 ] 2>/dev/null || fail "set 2 is too small to time: $(row 12)"

# Waits for the command $1 to succeed (up to two minutes, far above what
# even a paced printout takes: only a printout that never ends fails) and
# prints how long that took from `start`, for the reader to compare with
# the key script's run. The speed itself is pinned by the key-script test
# whose clock never moves.
timed_run() {
  local i
  for i in $(seq 1 2400); do
    eval "$1" && break
    sleep 0.05
  done
  eval "$1" || fail "$2 did not end in two minutes"
  elapsed=$(echo "$(date +%s.%N) - $start" | bc)
  echo "$2: $elapsed seconds"
}

# The labels of set 2 to the printer file at speed 9.
item 5
wait_screen "used:" || fail "Print a Set did not ask for the set"
keys 2 Enter
wait_screen "Print by Zip Code" || fail "the order question did not come"
keys Enter
wait_screen "Mailing Label" || fail "the format question did not come"
item 1
wait_screen "Begin Printout" || fail "the label options did not come"
item 1
wait_screen "Begin printing with what record number?" || fail "the start record question did not come"
keys Enter
wait_screen "ALIGN PRINTHEAD" || fail "the alignment prompt did not come"
start=$(date +%s.%N)
keys x
timed_run '[ "$(grep -c "OH  [0-9]" "$scratch/printer.txt" 2>/dev/null)" = $count ]' "$count labels to the printer file"
wait_screen "Change Output Set" || fail "the printout did not end in the Sets menu"

# The profiles of set 2 printed to disk as TOOLS.P2D at speed 9.
item 6
wait_screen "used:" || fail "Export Data did not ask for the set"
keys 2 Enter
wait_screen "Print to Disk" || fail "the export form question did not come"
item 3
wait_screen "Export by Zip Code" || fail "the order question did not come"
keys Enter
wait_screen "Complete Company Profile" || fail "the format question did not come"
item 3
wait_screen "Consecutive Printing" || fail "the print mode question did not come"
item 1
wait_screen "_" || fail "the file name was not asked"
start=$(date +%s.%N)
keys T O O L S Enter
timed_run 'capture | grep -qF "Your set is exported"' "$count profiles printed to disk"
p2d=$(find "$scratch" -name 'TOOLS.P2D' | head -1)
[ -n "$p2d" ] || fail "no TOOLS.P2D was written"
[ "$(grep -c " OF $count \\." "$p2d")" = "$count" ] || fail "TOOLS.P2D does not hold $count profiles"
keys Enter
wait_screen "Change Output Set" || fail "Enter did not go back to the Sets menu"

exit_with_y
echo "PASS"
