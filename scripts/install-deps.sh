#!/usr/bin/env bash
# Installs the Debian packages of a list that are missing:
#   scripts/install-deps.sh [LIST]   (LIST defaults to scripts/debian-packages.txt)
# The one place that installs packages.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-"$here/debian-packages.txt"}

wanted=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' || true)
missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo -n)
export DEBIAN_FRONTEND=noninteractive
# The tests start slapd with configurations of their own; the package must
# not set up a directory of its own.
echo "slapd slapd/no_configuration boolean true" | "${sudo_cmd[@]}" debconf-set-selections
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q </dev/null
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" </dev/null
