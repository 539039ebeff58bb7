#!/usr/bin/env bash
# Checks that the machine holds what the build and the tests need:
#   scripts/check-deps.sh [LIST]
# Every package of LIST (default scripts/debian-packages.txt) is installed,
# and every program of scripts/test-programs.txt is found. Fails naming what
# is missing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-"$here/debian-packages.txt"}
programs="$here/test-programs.txt"

entries() { sed -e 's/#.*//' -e 's/[[:space:]]//g' "$1" | grep -v '^$' || true; }

if [[ ! -r "$list" ]]; then
  echo "check-deps: cannot read the package list $list" >&2
  exit 2
fi

missing_packages=()
for pkg in $(entries "$list"); do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing_packages+=("$pkg")
done

missing_programs=()
for program in $(entries "$programs"); do
  if [[ "$program" == */* ]]; then
    found=0
    for path in $program; do [[ -x "$path" ]] && found=1; done
    [[ $found -eq 1 ]] || missing_programs+=("$program")
  else
    command -v "$program" >/dev/null 2>&1 || missing_programs+=("$program")
  fi
done

rc=0
if [[ ${#missing_packages[@]} -gt 0 ]]; then
  echo "check-deps: packages not installed: ${missing_packages[*]}" >&2
  rc=1
fi
if [[ ${#missing_programs[@]} -gt 0 ]]; then
  echo "check-deps: programs the tests call not found: ${missing_programs[*]}" >&2
  rc=1
fi
[[ $rc -eq 0 ]] && echo "check-deps: every package of $(basename "$list") and every test program is present"
exit $rc
