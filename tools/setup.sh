#!/usr/bin/env bash
# Set-up of a Debian machine for building Seeker: checks the packages the build,
# the tests, the benchmarks, the manual pages and the guide's pictures need
# (the font and the image libraries of seeker-shot) and installs the missing ones with apt-get
# (through sudo when not root). SEEKER_SKIP_SETUP=1 skips the check.
set -uo pipefail

packages=(cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev
          nlohmann-json3-dev libcli11-dev libsqlite3-dev sqlite3 tmux python3 clang libclang-rt-14-dev
          libfreetype-dev libpng-dev fonts-dejavu-core groff-base man-db
          libcairo2-dev libpaper-dev poppler-utils libxlsxwriter-dev
          python3-openpyxl python3-xlsxwriter libpugixml-dev glabels-data cups cups-client)

if [ "${SEEKER_SKIP_SETUP:-0}" = 1 ]; then
  exit 0
fi
if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "setup: not a Debian system (no dpkg-query); install by hand what the README lists" >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  state=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)
  [ "$state" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} Debian packages of the build are installed"
  exit 0
fi

echo "setup: missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1; then
  run=(sudo)
  echo "setup: installing them through sudo (it may ask for your password)"
else
  echo "setup: cannot install them: not root and sudo is not available." >&2
  echo "setup: as root, run:  apt-get install ${missing[*]}" >&2
  exit 1
fi

if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
   ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; then
  echo "setup: apt-get could not install: ${missing[*]}" >&2
  echo "setup: as root, run:  apt-get update && apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "setup: installed ${missing[*]}"
