#!/usr/bin/env bash
# The user guide's screen pictures: runs every key script of docs/scripts with
# the built program on a freshly generated sample database, writes the screen
# dumps to docs/dumps and renders each dump to docs/images/NAME.png.
#   tools/docs.sh BUILD_DIR           refresh the dumps and the pictures
#   tools/docs.sh BUILD_DIR --check   only compare the committed dumps with
#                                     what the scripts produce now
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: tools/docs.sh BUILD_DIR [--check]}" && pwd)
check=0
[ "${2:-}" = --check ] && check=1

seeker="$build/seeker"
builder="$build/seeker-build"
shot="$build/seeker-shot"
for program in "$seeker" "$builder"; do
  [ -x "$program" ] || { echo "docs: no $program; build first" >&2; exit 1; }
done

export LC_ALL=C.UTF-8
unset NO_COLOR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The pictures show the bundled sample as it is built by default.
"$builder" --sample 15000 --seed 1 --out "$work/sample" >/dev/null

dumps="$work/dumps"
mkdir -p "$dumps"
for script in "$root"/docs/scripts/*.keys; do
  name=$(basename "$script" .keys)
  run="$work/run-$name"
  mkdir -p "$run"
  cp -r "$work/sample" "$run/D"
  if ! (cd "$run" && "$seeker" --keys "$script" --dump-dir "$dumps" --drive "D=$run/D" \
          --printer printout.prn 2>stderr.txt); then
    echo "docs: the script $name did not run to its end:" >&2
    cat "$run/stderr.txt" >&2
    exit 1
  fi
done

if [ $check = 1 ]; then
  if ! diff -r "$root/docs/dumps" "$dumps" >"$work/diff.txt"; then
    echo "docs: the committed dumps differ from what the scripts produce now (run make docs):" >&2
    head -60 "$work/diff.txt" >&2
    exit 1
  fi
  echo "docs: all $(ls "$dumps" | grep -c '\.txt$') dumps match their scripts"
  exit 0
fi

[ -x "$shot" ] || { echo "docs: no $shot (it needs libfreetype-dev and libpng-dev)" >&2; exit 1; }
rm -rf "$root/docs/dumps"
mkdir -p "$root/docs/dumps" "$root/docs/images"
cp "$dumps"/* "$root/docs/dumps/"
rm -f "$root"/docs/images/*.png
for text in "$root"/docs/dumps/*.txt; do
  name=$(basename "$text" .txt)
  "$shot" "$root/docs/dumps/$name" "$root/docs/images/$name.png"
done
echo "docs: $(ls "$root"/docs/images/*.png | wc -l) pictures in docs/images"
