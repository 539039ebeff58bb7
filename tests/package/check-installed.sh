#!/usr/bin/env bash
# Run as root inside a fresh Debian 12 root that holds nothing but apt: installs
# the package the way an office does and checks what the office gets.
#   check-installed.sh <morvik_<version>_amd64.deb> <folder for screenshots>
# 1. `apt-get install ./morvik_*.deb` brings everything the program needs: no
#    library of the program, its helpers, its SQLite extension or the Qt
#    plug-ins it loads is missing, before anything else is installed.
# 2. The group "morvik" and the program folder /var/lib/morvik (2770) with
#    the key file exist; the extension works in another program's SQLite.
# 3. With the display, the accessibility tools and Python installed (they
#    are the test's, not the program's), an office user in the group starts
#    /usr/bin/morvik and /usr/bin/morvik-designer, and each reaches the
#    program's first-run box; through morvik-designer the user logs in and
#    gets the designer on the permit card, which the program has put into
#    the program folder (first_run.py).
# 4. Reinstalling, removing and purging the package leave every file the
#    office has in the program folder as it was.
# Prints "check-installed: ..." lines; exits non-zero at the first failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
shots=$2
mkdir -p "$shots"
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y -q "$@" </dev/null; }
say() { echo "check-installed: $*"; }
fail() { echo "check-installed: FAILED: $*"; exit 1; }

apt_get update
(cd "$(dirname "$deb")" && apt_get install "./$(basename "$deb")")
say "installed $(dpkg-query -W -f='${Package} ${Version}' morvik)"

# 1. Libraries, before anything else comes in.
qt_plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins
missing=$(for file in /usr/lib/morvik/* "$qt_plugins"/platforms/libqxcb.so "$qt_plugins"/sqldrivers/*.so \
                      "$qt_plugins"/imageformats/*.so; do
            [[ -f $file ]] && ldd "$file" | sed -n "s|^\s*\(.*not found\)|$file: \1|p"
          done)
[[ -z $missing ]] || fail "libraries not found: $missing"
for file in morvik morvik-scan morvik-metafile morvik-pdfpage morvik-sqlite.so; do
  [[ -f /usr/lib/morvik/$file ]] || fail "/usr/lib/morvik/$file is missing"
done
say "every library of /usr/lib/morvik and of the Qt plug-ins is there"

# The test's own tools (a display, the accessibility tools, Python for the
# extension check), none of them the program's.
apt_get install --no-install-recommends xvfb xauth dbus at-spi2-core python3 python3-pyatspi python3-gi python3-pil

# 2. The group, the program folder, the key file and the extension.
getent group morvik >/dev/null || fail "no group morvik"
[[ $(stat -c '%a %U %G' /var/lib/morvik) == "2770 root morvik" ]] ||
  fail "/var/lib/morvik is $(stat -c '%a %U %G' /var/lib/morvik)"
[[ $(stat -c '%a %G' /var/lib/morvik/Keys.ini) == "660 morvik" ]] || fail "Keys.ini is missing or open"
python3 - <<'EOF' || fail "the SQLite extension does not load"
import sqlite3
db = sqlite3.connect(":memory:")
db.enable_load_extension(True)
db.load_extension("/usr/lib/morvik/morvik-sqlite")
got = db.execute("select upper('åäö'), 'Öst' < 'zon' collate SWEDISH").fetchone()
assert got == ("ÅÄÖ", 0), got
EOF
say "group morvik, /var/lib/morvik 2770 with Keys.ini, the SQLite extension loads"

# 3. The first start of an office user.
id kontor >/dev/null 2>&1 || adduser --quiet --disabled-password --gecos "" kontor
adduser --quiet kontor morvik
install -d -o kontor "$shots/kontor"
first_run() {  # launcher [--designer]
  runuser -u kontor -- env HOME=/home/kontor /usr/bin/python3 "$here/first_run.py" "/usr/bin/$1" \
    "$shots/kontor/package.first-run.$1.png" "${@:2}"
}
first_run morvik || fail "morvik did not reach the first-run box"
first_run morvik-designer --designer || fail "morvik-designer did not reach the designer on the permit card"
[[ -f /var/lib/morvik/Layout/morvikFP.vxb ]] || fail "the permit card's layout is not in /var/lib/morvik/Layout"
cp "$shots"/kontor/*.png "$shots"/ && rm -rf "$shots/kontor"
say "/usr/bin/morvik reaches the first-run box and /usr/bin/morvik-designer the designer on the permit card" \
  "(/var/lib/morvik/Layout/morvikFP.vxb) as a member of morvik"

# 4. The office's files outlive an upgrade, a removal and a purge.
runuser -u kontor -- sh -c 'cd /var/lib/morvik && mkdir -p Db Layout &&
  printf "[Databas]\nNamn=Db\\\\Morvik.sqlite\n" > morvik.ini && printf "register" > Db/Morvik.sqlite &&
  printf "layout" > Layout/Eget.vxa && printf "; ändrad\n" >> Keys.ini'
stamp() { (cd /var/lib/morvik && find . -type f -print0 | sort -z | xargs -0 sha256sum; stat -c '%a %G' .); }
before=$(stamp)
apt_get install --reinstall "$deb"
[[ $(stamp) == "$before" ]] || fail "reinstalling changed the program folder"
apt_get remove morvik
[[ $(stamp) == "$before" ]] || fail "removing changed the program folder"
apt_get purge morvik
[[ $(stamp) == "$before" ]] || fail "purging changed the program folder"
apt_get install "$deb"
[[ $(stamp) == "$before" ]] || fail "installing again changed the program folder"
say "reinstall, remove, purge and install again leave the program folder as it was"
