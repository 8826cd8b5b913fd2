#!/usr/bin/env bash
# The main screen in a real terminal: Seeker runs on the bundled sample
# database in a detached tmux session of 80 x 25; the first screen and the
# two title screens pass with Enter, the main screen shows the field menu,
# F1 shows help and PgDn pages it, F2 opens the options and Enter steps the
# output device, F10 and Y end the program with status 0, and the terminal
# is back in its normal mode.
# Usage: main_screen.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: main_screen.sh <seeker binary> <build dir>}
build=${2:?usage: main_screen.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"

# Line n (from 1) of the sample's help file: 70-character records.
help_line() { dd if="$sample/DIRDAT.232" bs=70 skip=$(($1 - 1)) count=1 2>/dev/null; }

copy_database "$sample" db
start_shell --drive "D=$scratch/db"
keys run_seeker Enter

# The first screen and the two title screens.
wait_for 19 "If the words PRESS ENTER TO CONTINUE are not clear" || fail "the first screen did not appear"
keys Enter
wait_screen "C A L D E N   V A N T O R I U M" || fail "the first title screen did not appear after the loading"
keys Enter
wait_screen "HOW TO BEGIN" || fail "the second title screen did not appear"
keys Enter

# The main screen with the field menu open.
wait_for 2 "F1 = Help      F2 = Options      F3 = Field      F4 = Search      F5 = Sets" ||
  fail "the upper key bar is missing on row 2"
wait_for 5 "COUNTY" || fail "the field menu does not show its first field on row 5"
line3=$(row 3)
[ "${line3:33:13}" = "╔╝          ╚" ] || fail "the field menu's top edge does not open under \"F3 = Field\": '${line3:30:20}'"
line9=$(row 9)
[ "${line9:17:13}" = "(Page 1 of 1)" ] || fail "the set list panel does not read (Page 1 of 1) at row 9, column 18: '$line9'"
row 23 | grep -qF "SEARCH SET=0   OUTPUT SET=0   WORKSPACE REMAINING: 32000" ||
  fail "the status line is not on row 23"
row 25 | grep -qF "F6=Screen    F7=Group" || fail "the lower key bar is missing on row 25"

# F1: the help of the field menu, opening on the FIELD topic.
keys F1
wait_for 4 "PgUp                     ESC to exit                      PgDn" || fail "F1 did not show the help viewer"
wait_for 5 "FIELD" || fail "the help viewer did not open on the FIELD topic"
line5=$(row 5)
first=${line5:5:70}
[ "$first" = "$(help_line 35)" ] || fail "row 5 of the help viewer is not line 35 of the help file: '$first'"

# PgDn shows the next 18 lines.
keys NPage
want=$(help_line 53)
paged=0
for i in $(seq 1 100); do
  line5=$(row 5)
  if [ "${line5:5:70}" = "$want" ]; then paged=1; break; fi
  sleep 0.05
done
[ "$paged" = 1 ] || fail "PgDn did not show line 53 of the help file on row 5"
line22=$(row 22)
[ "${line22:5:70}" = "$(help_line 70)" ] || fail "row 22 of the help viewer is not line 70 of the help file"

# F2 leaves help for the options; Enter on "Output Device:" steps it to the
# printer, and the lower key bar shows it at once.
keys F2
wait_for 5 "Search Set:              ENTIRE DATABASE (SET 0)" || fail "F2 in help did not open the options"
keys Down Down Down Down Down Down Enter
wait_for 11 "Output Device:           PRINTER" || fail "Enter did not step the output device to PRINTER"
wait_for 25 "F6=Printer   F7=Group" || fail "the lower key bar does not show F6=Printer"

# F10 and Y: the exit question at rows 12 to 16, then the end.
keys F10
wait_for 14 "Are you sure you want to exit? (Y/N)" || fail "F10 did not ask the exit question on row 14"
line12=$(row 12)
[ "${line12:20:1}" = "╔" ] || fail "the exit question's frame does not start at row 12, column 21"
keys Y
wait_for_prompt || fail "Y did not end the program"
capture -S - | grep -q '^exit status 0$' || fail "the program did not end with status 0"
check_terminal_restored "after the end"

echo "PASS: title screens, main screen, help paging, options, exit question and terminal restore"
exit 0
