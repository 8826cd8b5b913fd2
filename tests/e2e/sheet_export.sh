#!/usr/bin/env bash
# A workbook export in a real terminal: a company name search on a copy of
# the sample database (drive C:) makes a set, Export Data writes it as
# "Spreadsheet (XLSX)", the closing box names the file's host path between
# "Your set is exported" and the Enter prompt, and when Seeker ends the
# console has one line naming the file; openpyxl reads one row a company
# after the heading row.
# Usage: sheet_export.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: sheet_export.sh <seeker binary> <build dir>}
build=${2:?usage: sheet_export.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
cp -r "$sample" "$scratch/db" || fail "cannot copy the sample database"
book="$scratch/db/BOOK.XLSX"
[ ${#book} -le 72 ] || { echo "SKIP: the scratch path is too long to be shown whole"; exit 0; }

start_shell --drive "C=$scratch/db"
start_to_field_menu

# COMPANY NAME (the second field): CO.
keys Down Enter
wait_screen "COMPANY NAME" || fail "the COMPANY NAME search screen did not open"
keys C O Enter
wait_screen "Change Output Set" || fail "the search made no set"
count=$(row 11 | awk '{print $3}')
[ -n "$count" ] && [ "$count" -gt 0 ] 2>/dev/null || fail "no record count on the set's line"

# Export Data (item 6), set 1, "Spreadsheet (XLSX)" (item 4), COMPANY NAME
# and ZIP CODE (items 1 and 7) marked with F9.
keys Home Down Down Down Down Down Enter
wait_screen "Enter the number" || fail "Export Data did not ask for the set"
keys 1 Enter
wait_screen "Spreadsheet (XLSX)" || fail "the form menu has no Spreadsheet (XLSX)"
wait_screen "CSV with Headings" || fail "the form menu has no CSV with Headings"
keys Home Down Down Down Enter
wait_screen "Use F7,F8 & F9 Keys To Select Export Fields" || fail "the field menu did not open"
keys Home F9 Down Down Down Down Down Down F9 Enter
wait_screen "you wish to continue? (Y/N)" || fail "no size estimate"
keys Y Enter
wait_screen " by Zip Code" || fail "no order question"
keys Enter
wait_screen "Proceed To Export" || fail "no export options"
keys Home Enter
wait_screen "Save with what name" || fail "no file name box"
keys B O O K Enter
wait_screen "Your set is exported" || fail "the export did not end"
r=$(capture | grep -nF "Your set is exported" | cut -d: -f1)
row $((r + 1)) | grep -qF " $book " || fail "the row under the result does not name $book"
row $((r + 2)) | grep -qF "PRESS ENTER TO CONTINUE" || fail "the Enter prompt is not under the path"
keys Enter
wait_screen "Change Output Set" || fail "Enter did not go back to the Sets menu"

exit_with_y
capture -S - | grep -qxF "seeker: wrote $book" || fail "the console does not name the file written"
check_terminal_restored "after the export"

rows=$(/usr/bin/python3 -c 'import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = list(ws.iter_rows(values_only=True))
assert list(rows[0]) == ["COMPANY NAME", "ZIP CODE"], rows[0]
assert all(len(r) == 2 and isinstance(r[1], str) and len(r[1]) == 5 for r in rows[1:]), rows[1:4]
print(len(rows) - 1)' "$book") || fail "openpyxl could not read the workbook"
[ "$rows" = "$count" ] || fail "the workbook has $rows rows of companies, the set $count"
echo "PASS"
