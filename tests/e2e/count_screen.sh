#!/usr/bin/env bash
# The count screen in a real terminal: on the bundled sample, the FRANKLIN
# county set is counted by SIC MAJOR GROUP through Alt-B (as the terminal
# sends it, Escape and the letter); the largest group's bar fills the 29
# columns of the bar, S puts the groups in their own order, Enter makes the
# highlighted group a set, Escape goes back to the Sets menu with the new
# set in the set list, and F10 and Y end the program with status 0.
# Usage: count_screen.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: count_screen.sh <seeker binary> <build dir>}
build=${2:?usage: count_screen.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"

copy_database "$sample" db
start_shell --drive "D=$scratch/db"
start_to_field_menu

# The county search: set 1, then the Sets menu.
keys Enter
wait_screen "ADAMS" || fail "the county list did not open"
keys F R A
wait_screen "FRANKLIN" || fail "the county list did not reach FRANKLIN"
keys Enter
wait_screen "COUNTY: FRANKLIN" || fail "the county search made no set"
wait_screen "Count a Set by Field" || fail "the Sets menu has no item Count a Set by Field"

# Alt-B: the set question, then the field menu of the count.
keys M-b
wait_screen "of the set to be" || fail "Alt-B did not ask for the set"
keys 1 Enter
wait_screen "Count by which field?" || fail "the field menu of the count did not open"
keys Down Down Enter
wait_for 5 "Counted by SIC MAJOR GROUP" || fail "the count screen did not open on row 5"
wait_for 5 "largest first" || fail "the count is not largest first"
line7=$(row 7)
bar=${line7:48:29}
[ "$bar" = "█████████████████████████████" ] || fail "the largest row's bar does not fill 29 columns: '$line7'"
count=${line7:34:6}
[[ "$count" =~ ^\ *[0-9]+$ ]] || fail "the count is not right-aligned in columns 35 to 40: '$line7'"
wait_for 21 "(Page 1 of 2)" || fail "the page indicator is not on row 21"

# S: the groups in their own order, from major group 20.
keys S
wait_for 5 "in list order" || fail "S did not switch to the values' own order"
wait_for 7 " 20 " || fail "the first row in list order is not major group 20"
keys Down Enter
wait_for 20 "Set 2 made" || fail "Enter did not make a set of the highlighted row"
row 20 | grep -qF "SIC MAJOR GROUP: 21 " || fail "the new set is not major group 21: '$(row 20)'"

# Escape: the Sets menu with set 2 in the set list.
keys Escape
wait_screen "Change Output Set" || fail "Escape did not go back to the Sets menu"
wait_screen "SIC MAJOR GROUP: 21" || fail "the set list does not show set 2"

exit_with_y
capture -S - | grep -q '^exit status 0$' || fail "the program did not end with status 0"
check_terminal_restored "after the end"

echo "PASS: Alt-B, the count screen's rows and bars, both orders, a row made a set, Escape and exit"
exit 0
