#!/usr/bin/env bash
# A new user's first runs of an installed Seeker: installed into a temporary
# prefix that is then made read-only, run with a fresh home directory. The
# first run copies the sample database to the user's data directory and says
# so; a search and a set list save work on the copy; later runs keep it and
# say nothing, until a newer sample is installed. Argument: the build directory.
set -uo pipefail
build=$1
work=$(mktemp -d)
cleanup() {
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -f "$work/run/stderr.txt" ] && { echo "---- stderr ----"; cat "$work/run/stderr.txt"; }
  exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
for f in bin/seeker bin/seeker-build share/man/man1/seeker.1 share/man/man1/seeker-build.1 \
         share/seeker/sample/DIRDAT.WJP; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
[ -e "$prefix/share/seeker/sample/DIRDAT.406" ] && fail "the installed sample holds the set names of an earlier run"
chmod -R a-w "$prefix"
installed="$prefix/share/seeker/sample"

# Runs the installed seeker on a key script in a fresh directory (drive C:):
# run KEYS [ENV...] [-- ARGS...]
run() {
  local keys=$1
  shift
  local envs=() args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  args=("$@")
  rm -rf "$work/run"
  mkdir -p "$work/run"
  printf '%s' "$keys" >"$work/run/script.keys"
  (cd "$work/run" && env -u XDG_DATA_HOME -u NO_COLOR "${envs[@]}" "$prefix/bin/seeker" --keys script.keys \
     --screen last "${args[@]}" 2>stderr.txt)
  status=$?
}

start='<Enter><Idle 2><Enter><Enter>'
save="$start<Enter>FRA<Enter><End><Up><Up><Enter>MYSETS<Enter><Enter>"
home="$work/home"
mkdir -p "$home"
copy="$home/.local/share/seeker/sample"

# The first run: the copy, its message, a search and a save on the copy.
run "$save" HOME="$home"
[ $status = 0 ] || fail "the first run ended with status $status"
expected="seeker: copied the read-only sample database to $copy; drive D: is this copy
seeker: wrote $copy/MYSETS.STL"
[ "$(cat "$work/run/stderr.txt")" = "$expected" ] || fail "the first run did not say it copied the sample and where the set list went"
[ -f "$copy/DIRDAT.WJP" ] || fail "no copy of the sample in $copy"
cmp -s "$copy/DIRDAT.WJP" "$installed/DIRDAT.WJP" || fail "the copy's dictionary is not the installed one"
grep -q "COUNTY: FRANKLIN" "$work/run/last" || fail "the search's set is not on the screen"
[ -f "$copy/MYSETS.STL" ] || fail "the set list was not saved on drive D: (the copy)"
head -1 "$copy/MYSETS.STL" | grep -q '^!@#DIRDAT 1 ' || fail "the saved set list does not hold the one set"
[ -f "$copy/DIRDAT.406" ] || fail "the set names were not written to the copy"
ls -a "$copy/.." | grep -q '^\.sample-' && fail "a temporary copy was left beside the copy"

# The second run keeps the copy, says nothing and loads the saved list from it.
run "$start<F5><Home><Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>Y<Enter>MYSETS<Enter><Enter>" HOME="$home"
[ $status = 0 ] || fail "the second run ended with status $status"
[ -s "$work/run/stderr.txt" ] && fail "the second run said something on the console"
grep -q "COUNTY: FRANKLIN" "$work/run/last" || fail "the saved set list did not load from the copy"
[ -f "$copy/MYSETS.STL" ] || fail "the copy was replaced"

# A newer sample installed: told once, the copy is kept.
chmod -R u+w "$prefix"
printf '\r\n' >>"$installed/DIRDAT.WJP"
touch -d '+1 hour' "$installed/DIRDAT.WJP"
chmod -R a-w "$prefix"
run "$start" HOME="$home"
grep -q "^seeker: the installed sample database is newer than your copy in $copy;" "$work/run/stderr.txt" ||
  fail "a newer installed sample was not told"
[ "$(wc -l <"$work/run/stderr.txt")" = 1 ] || fail "more than one line on the console"
[ -f "$copy/MYSETS.STL" ] || fail "the copy was replaced by the newer sample"
run "$start" HOME="$home"
[ -s "$work/run/stderr.txt" ] && fail "the newer sample was told twice"

# XDG_DATA_HOME chooses the place of the copy; --drive D: makes none.
run "$start" HOME="$work/home2" XDG_DATA_HOME="$work/xdg"
[ -f "$work/xdg/seeker/sample/DIRDAT.WJP" ] || fail "no copy under XDG_DATA_HOME"
[ -e "$work/home2/.local" ] && fail "a copy under HOME although XDG_DATA_HOME is set"
mkdir -p "$work/own"
cp -r "$copy/." "$work/own/"
run "$start" HOME="$work/home3" -- --drive "D=$work/own"
[ $status = 0 ] || fail "the run on --drive D: ended with status $status"
[ -s "$work/run/stderr.txt" ] && fail "a run with --drive D: said something on the console"
[ -e "$work/home3/.local" ] && fail "a copy was made although --drive maps D:"

# The installed program loads its output module: labels drawn as a PDF and
# a workbook, both written whole.
module=$(find "$prefix" -name seeker-output.so)
[ -n "$module" ] || fail "the install has no output module"
labels="<Home><Down><Down><Down><Down><Enter>1<Enter><Home><Enter><Home><Enter><Home><Enter>1<Enter><Enter><Idle 2000>"
run "$start<Home><Down><Enter>TOOL<Enter>$labels" HOME="$home" -- --printer "$work/labels.pdf" --label-sheet LETTER-30
[ $status = 0 ] || fail "the PDF printout ended with status $status"
[ -s "$work/run/stderr.txt" ] && fail "the PDF printout said something on the console"
head -c 5 "$work/labels.pdf" | grep -q '^%PDF-' || fail "no PDF printout from the installed program"
book="<Home><Down><Down><Down><Down><Down><Enter>1<Enter><Home><Down><Down><Down><Enter><Home><F9><Enter>Y<Enter><Enter><Home><Enter>BOOK<Enter><Enter>"
run "$start<Home><Down><Enter>TOOL<Enter>$book" HOME="$home"
[ $status = 0 ] || fail "the workbook export ended with status $status"
head -c 2 "$copy/BOOK.XLSX" | grep -q '^PK' || fail "no workbook from the installed program"

# The installed manual pages read.
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/seeker.1" | grep -q "THE SAMPLE DATABASE" || fail "man -l seeker.1"
fi
echo "PASS: the installed seeker copies its read-only sample once and works on the copy"
