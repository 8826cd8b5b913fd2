#!/usr/bin/env bash
# Two Seekers on one database in a real terminal: the first runs in one tmux
# window and makes a set; a second started on the same database in another
# window ends after its first screen with the message that the database is
# in use, status 1 and its terminal back to normal; the first then makes a
# second set, saves the set list, and both sets keep the names they were
# given, on the panel, in the set list file and in the set name file. The
# database directory is traverse-only for everyone but its owner (0711), as
# shared directories often are, and the second Seeker runs as another user
# where the script may start one (as root, with setpriv).
# Usage: two_seekers.sh <seeker binary> <build dir>
set -u

seeker=${1:?usage: two_seekers.sh <seeker binary> <build dir>}
build=${2:?usage: two_seekers.sh <seeker binary> <build dir>}

source "$(dirname "$0")/tmux_session.bash"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
sample="$build/sample"
[ -f "$sample/DIRDAT.WJP" ] || fail "no sample database in $sample (build the sample_database target)"
copy_database "$sample" db
db="$scratch/db"
rm -f "$db/DIRDAT.406"
chmod 0711 "$db"
# The second Seeker's user: another one when that can be arranged.
as_other=""
mkdir -p "$scratch/other"
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  chmod 0777 "$scratch/other" "$scratch"
  as_other="HOME='$scratch/other' setpriv --reuid=65534 --regid=65534 --clear-groups"
fi

# The second window, where the second Seeker runs.
capture2() { tmux -L "$socket" capture-pane -p -t e2e:second "$@"; }
keys2() { tmux -L "$socket" send-keys -t e2e:second "$@"; }
fail2() {
  echo "---- second window ----"
  capture2 2>/dev/null
  fail "$@"
}
wait_screen2() {
  local i
  for i in $(seq 1 100); do
    if capture2 | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}

# A set name record: the name, "@" and blanks to 70 bytes.
name_record() { printf '%-70s' "$1@"; }

# The panel line of set $1 (rows 11 on) holds its name $2.
panel_shows() { row $((10 + $1)) | grep -qE "^║ +$1 +[0-9]+   $2 "; }

start_shell --drive "C=$db"
start_to_field_menu

# Set 1: PRODUCTS (the third field) STEEL; the Sets menu follows.
keys Down Down Enter
wait_screen "PRODUCTS" || fail "the PRODUCTS search screen did not open"
keys S T E E L Enter
wait_screen "Change Output Set" || fail "the Sets menu did not follow the search"
panel_shows 1 "PRODUCTS: STEEL" || fail "set 1 is not PRODUCTS: STEEL on the panel"

# The second Seeker, on the same database, in a window of its own.
tmux -L "$socket" new-window -d -t e2e -n second \
  "cd '$scratch' && PS1='e2e\$ ' exec bash --norc --noprofile -i" || fail "cannot open the second window"
wait_screen2 'e2e$' || fail2 "the shell of the second window did not start"
before=$(ls -l --time-style=full-iso "$db" | md5sum)
keys2 "$as_other '$seeker' --drive 'C=$db' --drive 'D=$scratch/other'; echo \"exit status \$?\"" Enter
wait_screen2 "If the words PRESS ENTER TO CONTINUE are not clear" || fail2 "the second Seeker showed no first screen"
keys2 Enter
wait_screen2 "exit status 1" || fail2 "the second Seeker did not end with status 1"
capture2 | grep -qxF "Seeker: the database in $db is in use by another Seeker" ||
  fail2 "the second Seeker did not say that the database is in use"
[ "$(tmux -L "$socket" display -p -t e2e:second '#{alternate_on}')" = 0 ] ||
  fail2 "the second window is still on the alternate screen"
keys2 "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)'" Enter
wait_screen2 "icanon" || fail2 "no terminal modes in the second window"
capture2 | grep -qx 'icanon' || fail2 "the second window is not back in canonical mode"
capture2 | grep -qx 'echo' || fail2 "the second window does not echo again"
[ "$(ls -l --time-style=full-iso "$db" | md5sum)" = "$before" ] || fail "the second Seeker changed the database directory"
[ "$(head -c 70 "$db/DIRDAT.406")" = "$(name_record "PRODUCTS: STEEL")" ] ||
  fail "the set name file no longer holds the first Seeker's set 1"

# The first Seeker goes on: set 2 is PRODUCTS: WIRE.
keys F3
wait_for 5 "COUNTY" || fail "F3 did not open the field menu"
keys Enter
wait_screen "Free Term Entry For:" || fail "the PRODUCTS search screen did not open again"
keys W I R E Enter
wait_screen "Change Output Set" || fail "the Sets menu did not follow the second search"
panel_shows 1 "PRODUCTS: STEEL" || fail "set 1 lost its name"
panel_shows 2 "PRODUCTS: WIRE" || fail "set 2 is not PRODUCTS: WIRE on the panel"

# Save Set List (the eleventh item) as MINE.
keys Home Down Down Down Down Down Down Down Down Down Down Enter
wait_screen "Save with what name on C" || fail "Save Set List did not ask for a name"
keys M I N E Enter
wait_screen "Your Set List is saved" || fail "the set list was not saved"
keys Enter
wait_screen "Change Output Set" || fail "the Sets menu did not come back after the save"
names=$(sed -n '5p;8p' "$db/MINE.STL" | tr -d '\r')
[ "$names" = $'"PRODUCTS: STEEL"\n"PRODUCTS: WIRE"' ] || fail "the saved set list names its sets: $names"
[ "$(head -c 140 "$db/DIRDAT.406")" = "$(name_record "PRODUCTS: STEEL")$(name_record "PRODUCTS: WIRE")" ] ||
  fail "the set name file does not hold the two sets' names"

keys F10
wait_for 14 "Are you sure you want to exit? (Y/N)" || fail "F10 did not ask the exit question"
keys Y
wait_for_prompt || fail "Y did not end the first Seeker"
capture -S - | grep -q '^exit status 0' || fail "the first Seeker did not end with status 0"
check_terminal_restored "after the first Seeker"
echo "PASS"
