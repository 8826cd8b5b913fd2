#!/usr/bin/env bash
# The manual pages: groff renders each without a single warning (and man -l
# reads it), and every option that a program's --help lists is in its page.
# Arguments: the man directory, the seeker binary, the seeker-build binary.
set -uo pipefail
man_dir=$1
status=0
export LC_ALL=C.UTF-8 MANWIDTH=80

check_page() {
  local page=$1 program=$2 warnings text options option
  warnings=$(groff -ww -z -man -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: groff warns on $page:"
    echo "$warnings"
    status=1
  fi
  if command -v man >/dev/null 2>&1; then
    warnings=$(man -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "FAIL: man -l warns on $page:"
      echo "$warnings"
      status=1
    fi
  fi
  text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
  options=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  if [ -z "$options" ]; then
    echo "FAIL: $program --help lists no options"
    status=1
  fi
  for option in $options; do
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "FAIL: $(basename "$page") does not describe $option of $(basename "$program") --help"
      status=1
    fi
  done
  echo "$(basename "$page"): $(wc -w <<<"$options") options checked"
}

check_page "$man_dir/seeker.1" "$2"
check_page "$man_dir/seeker-build.1" "$3"
exit $status
