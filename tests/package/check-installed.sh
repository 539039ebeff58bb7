#!/usr/bin/env bash
# Run as root inside a fresh Debian 12 root that holds nothing but apt: installs
# the package the way an office does and checks what the office gets.
#   check-installed.sh <morvik_<version>_amd64.deb> <folder for screenshots>
# 1. `apt-get install ./morvik_*.deb`, without questions, with the issuer
#    preseeded (issuer.preseed), brings everything the program needs: no
#    library of the program, its helpers, its SQLite extension or the Qt
#    plug-ins it loads is missing, before anything else is installed.
# 2. The group "morvik" and the program folder /var/lib/morvik (2770) with
#    the key file exist, and its ini file holds the preseeded issuer; the
#    extension works in another program's SQLite.
# 3. With the display, the accessibility tools and Python installed (they
#    are the test's, not the program's), an office user in the group starts
#    /usr/bin/morvik and /usr/bin/morvik-designer, and each reaches the
#    program's first-run box; through morvik-designer the user logs in and
#    gets the designer on the permit card, which the program has put into
#    the program folder (first_run.py). The user's first permit card,
#    printed to "PDF-fil", carries the preseeded municipality code in its
#    permit text (first_card.py, on the journeys' harness).
# 4. dpkg-reconfigure: the ini file's values are the defaults, so the
#    office's own edit stays; another preseed (issuer-changed.preseed)
#    changes the issuer, which the program then shows; answers typed in
#    (Swedish questions) ask again for a municipality code that is not one;
#    every other line of the ini file stays as it was.
#    On a terminal, each question shows the ini file's value and Enter
#    three times leaves the file byte for byte; a member of the group who
#    swaps the ini file with a link to a root-only file during
#    dpkg-reconfigure gets none of that file into the program folder.
# 4d. A caseworker whose account is not (yet) in the group morvik starts the
#    program: a Swedish box names the program folder, the group and the new
#    login needed, and the program ends with a status other than 0. A member
#    prints a card to "PDF-fil" into an office share of another group
#    (root:users 2775): the PDF keeps the member's own umask, so the group
#    users, which every account is in, may not change it.
# 5. Reinstalling, removing and purging the package leave every file the
#    office has in the program folder as it was; the purge forgets the
#    debconf answers.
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
debconf-set-selections "$here/issuer.preseed"
(cd "$(dirname "$deb")" && apt_get install "./$(basename "$deb")")
say "installed $(dpkg-query -W -f='${Package} ${Version}' morvik) with the issuer preseeded"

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

# 1b. The helper that reads Access files (the old registers that a move with
# "Databas..." and the import of the previous program generation read) is
# installed beside the program, which runs it from there, and reads one: its
# answer names the file's table "System" and ends with its end message.
access=$(/usr/lib/morvik/morvik-access tables "$here/system.mdb" | od -An -v -tx1 | tr -d ' \n') ||
  fail "/usr/lib/morvik/morvik-access does not run"
[[ $access == *"$(printf System | od -An -tx1 | tr -d ' \n')"* && $access == *5a00000000 ]] ||
  fail "/usr/lib/morvik/morvik-access does not read an Access file: $access"
say "/usr/lib/morvik/morvik-access reads an Access file"

# The test's own tools (a display, the accessibility tools, Python for the
# extension check, pdftotext for the card, debconf's translations), none of
# them the program's.
apt_get install --no-install-recommends xvfb xauth dbus at-spi2-core python3 python3-pyatspi python3-gi python3-pil \
  poppler-utils debconf-i18n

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
ini=/var/lib/morvik/morvik.ini
# The section "Kund" of the ini file, without line ends.
kund() { sed -n -e 's/\r$//' -e '/^\[Kund\]$/,/^\[/p' "$ini" | grep -v '^\[' || true; }
# Every line of the ini file but the issuer's three.
others() { grep -av '^\(Kundnummer\|Kommunkod\|Kommunnamn\)=' "$ini" || true; }
[[ $(stat -c '%a %U %G' "$ini") == "660 root morvik" ]] || fail "$ini is $(stat -c '%a %U %G' "$ini")"
[[ $(kund) == $'Kundnummer=12345678\nKommunkod=0780\nKommunnamn=Växjö kommun' ]] ||
  fail "the preseeded issuer is not in $ini: $(kund)"
say "group morvik, /var/lib/morvik 2770 with Keys.ini and morvik.ini with the preseeded issuer," \
  "the SQLite extension loads"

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
say "/usr/bin/morvik reaches the first-run box and /usr/bin/morvik-designer the designer on the permit card" \
  "(/var/lib/morvik/Layout/morvikFP.vxb) as a member of morvik"
# The journeys' harness, run by the office user (its own files go to
# MORVIK_BUILD_DIR, the screenshots to its test-shots/).
journey() {
  runuser -u kontor -- env HOME=/home/kontor MORVIK_BUILD_DIR=/home/kontor/journeys \
    /usr/bin/python3 "$here/first_card.py" "$@"
}
journey --code 0780 --name "Växjö kommun" || fail "the first card printed to PDF-fil does not carry the code 0780"
say "the first permit card, printed to PDF-fil, carries the preseeded municipality code 0780"

# 3b. Two members of the group on the one register, in turn, each with the
# umask 022 of a Debian login: a second office user sees kontor's card and
# saves one of her own, which kontor then sees; whatever their programs made
# in the program folder is the group's to read and write.
member() {  # user, then two_members.py's arguments
  local user=$1
  shift
  runuser -u "$user" -- sh -c 'umask 022 && exec "$@"' member env HOME="/home/$user" \
    MORVIK_BUILD_DIR="/home/$user/journeys" /usr/bin/python3 "$here/two_members.py" "$@"
}
id kontor2 >/dev/null 2>&1 || adduser --quiet --disabled-password --gecos "" kontor2
adduser --quiet kontor2 morvik
member kontor2 --sees Lind --saves Berg Eva --code 0780 ||
  fail "kontor2, a second member of morvik, cannot save a card on the register kontor's program made"
member kontor --sees Berg || fail "kontor does not see the card kontor2 saved"
not_shared=$(find /var/lib/morvik -mindepth 1 \( -type d ! -perm -2770 -o -type f ! -perm -0660 \) \
  -printf '%m %u:%g %p\n')
[[ -z $not_shared ]] || fail "not the group's to read and write: $not_shared"
cp /home/kontor2/journeys/test-shots/*.png "$shots"/ 2>/dev/null || true
say "kontor2 sees kontor's card and saves one of her own, which kontor then sees; every folder in" \
  "/var/lib/morvik is 2770 and every file 660"

# 4. dpkg-reconfigure.
export LANG=C.UTF-8
runuser -u kontor -- sed -i 's/^Kommunnamn=.*$/Kommunnamn=Växjö kommun, omsorgen\r/' "$ini"
edited=$(cat "$ini")
dpkg-reconfigure morvik
[[ $(cat "$ini") == "$edited" ]] || fail "dpkg-reconfigure undid the office's own edit of $ini"
debconf-show morvik | grep -qx '. morvik/kommunnamn: Växjö kommun, omsorgen' ||
  fail "the edited name is not the default: $(debconf-show morvik)"
lines=$(others)
debconf-set-selections "$here/issuer-changed.preseed"
dpkg-reconfigure morvik
[[ $(kund) == $'Kundnummer=12345678\nKommunkod=1480\nKommunnamn=Göteborgs stad' ]] ||
  fail "dpkg-reconfigure with another preseed left $(kund)"
[[ $(others) == "$lines" ]] || fail "dpkg-reconfigure changed other lines of $ini"
journey --title --code 1480 --name "Göteborgs stad" || fail "the program does not show the changed issuer"
typed=$(printf '87654321\n12A4\n1880\nÖrebro kommun\n' |
  DEBIAN_FRONTEND=teletype LANGUAGE=sv dpkg-reconfigure morvik 2>&1) || fail "dpkg-reconfigure with typed answers: $typed"
grep -q 'Kommunkod.\[1480\]:' <<<"$typed" && grep -q '"12A4" är ingen kommunkod' <<<"$typed" ||
  fail "a wrong municipality code was not asked for again in Swedish: $typed"
[[ $(kund) == $'Kundnummer=87654321\nKommunkod=1880\nKommunnamn=Örebro kommun' ]] ||
  fail "the typed answers left $(kund)"
[[ $(others) == "$lines" ]] || fail "dpkg-reconfigure changed other lines of $ini"
cp /home/kontor/journeys/test-shots/*.png "$shots"/kontor/ 2>/dev/null || true
cp "$shots"/kontor/*.png "$shots"/ && rm -rf "$shots/kontor"
say "dpkg-reconfigure keeps the office's edit of the ini file, takes another preseed (the program shows 1480)," \
  "asks again for the wrong code 12A4 (in Swedish) and changes no other line"

# 4b. dpkg-reconfigure on a terminal (debconf's readline frontend, or
# teletype where readline is missing): each question shows the ini file's
# value in brackets, and Enter three times leaves the ini file byte for byte
# as it was.
reconfigure_with_enter() {
  local before shown
  before=$(sha256sum <"$ini")
  shown=$(DEBIAN_FRONTEND=readline LANGUAGE=sv /usr/bin/python3 "$here/tty_answers.py" \
    'Kundnummer.\[87654321\]:' '' 'Kommunkod.\[1880\]:' '' 'Kommunnamn.\[.*rebro kommun\]:' '' \
    -- dpkg-reconfigure morvik 2>&1) || fail "dpkg-reconfigure on a terminal with Enter: $shown"
  [[ $(sha256sum <"$ini") == "$before" ]] || fail "Enter in dpkg-reconfigure changed $ini: $(kund)"
  say "dpkg-reconfigure on a terminal shows the ini file's values, and Enter three times leaves it byte for byte"
}
reconfigure_with_enter

# 4c. A member of the group, who may write the program folder, exchanges the
# ini file and a link to a file only root may read, over and over, while
# dpkg-reconfigure reads and writes the ini file: no byte of that file comes
# into the program folder.
reconfigure_while_a_member_swaps() {
  local secret=/root/morvik-hemlig.ini marker="HEMLIG-$$-$RANDOM" saved=/root/morvik.ini.saved
  local pid_file=/home/kontor/swap-ini.pid pid round leaked
  (umask 077 && printf '[Kund]\r\nKundnummer=%s\r\nKommunkod=0114\r\nKommunnamn=%s\r\n' "$marker" "$marker" >"$secret")
  cp -p "$ini" "$saved"
  runuser -u kontor -- /usr/bin/python3 "$here/swap_ini.py" /var/lib/morvik "$secret" "$pid_file" &
  # Waits for the member's loop to have begun (it writes its pid file then).
  for ((round = 0; round < 600; round++)); do [[ -s $pid_file ]] && break; sleep 0.1; done
  [[ -s $pid_file ]] || fail "the member's swapping process did not start"
  pid=$(cat "$pid_file")
  for round in 1 2 3 4 5 6 7 8 9 10; do
    echo "morvik morvik/kommunnamn string Runda $round" | debconf-set-selections
    DEBIAN_FRONTEND=noninteractive dpkg-reconfigure morvik >/dev/null 2>&1 ||
      { kill "$pid"; fail "dpkg-reconfigure failed while a member swapped the ini file"; }
  done
  kill -0 "$pid" || fail "the member's swapping process ended before the last dpkg-reconfigure"
  kill "$pid"
  wait
  leaked=$(grep -rlaF "$marker" /var/lib/morvik || true)
  [[ -z $leaked ]] || fail "the root-only file's text came into the program folder: $leaked"
  # The program folder and the answers as they were.
  rm -f /var/lib/morvik/.swap "$ini" "$pid_file" "$secret"
  mv "$saved" "$ini"
  cp -p "$ini" "$saved"
  echo "morvik morvik/kommunnamn string Örebro kommun" | debconf-set-selections
  DEBIAN_FRONTEND=noninteractive dpkg-reconfigure morvik
  cmp -s "$ini" "$saved" || fail "dpkg-reconfigure with the answers as they were changed $ini: $(kund)"
  rm -f "$saved"
  say "a member swapping the ini file with a link to a root-only file during 10 dpkg-reconfigure runs" \
    "brought none of that file into the program folder"
}
reconfigure_while_a_member_swaps

# 4d. A caseworker outside the group, and a member's PDF in a share of
# another group.
id kontor3 >/dev/null 2>&1 || adduser --quiet --disabled-password --gecos "" kontor3
! id -nG kontor3 | grep -qw morvik || fail "kontor3 is in the group morvik"
install -d -o kontor3 "$shots/kontor3"
runuser -u kontor3 -- env HOME=/home/kontor3 /usr/bin/python3 "$here/first_run.py" /usr/bin/morvik \
  "$shots/kontor3/package.outside-the-group.png" --denied morvik ||
  fail "kontor3, not in the group morvik, was not told in Swedish which group to be in, or the status was 0"
cp "$shots"/kontor3/*.png "$shots"/ && rm -rf "$shots/kontor3"
say "kontor3, not in the group morvik, is told so in Swedish (the folder, the group, a new login)" \
  "and the program ends with a status other than 0"
share=/srv/kontorets-delade
install -d -o root -g users -m 2775 "$share"
adduser --quiet kontor users
runuser -u kontor -- sh -c 'umask 022 && exec "$@"' member env HOME=/home/kontor \
  MORVIK_BUILD_DIR=/home/kontor/journeys /usr/bin/python3 "$here/first_card.py" \
  --code 1880 --name "Örebro kommun" --pdf-folder "$share" ||
  fail "kontor could not print a card to PDF-fil into $share"
pdf=$share/kort-kontor.pdf
[[ -f $pdf ]] || fail "no $pdf"
[[ $(stat -c '%U %G' "$pdf") == "kontor users" ]] || fail "$pdf is $(stat -c '%U %G' "$pdf")"
(( ($(stat -c '0%a' "$pdf") & 8#022) == 0 )) ||
  fail "$pdf is $(stat -c '%a' "$pdf"): writable by the group users or by everyone"
say "kontor's card printed to PDF-fil into $share (root:users 2775) is $(stat -c '%a %U %G' "$pdf"):" \
  "not writable by the group users"
rm -rf "$share"

# 5. The office's files outlive an upgrade, a removal and a purge.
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
[[ -z $(debconf-show morvik 2>/dev/null) ]] || fail "the purge left debconf answers: $(debconf-show morvik)"
apt_get install "$deb"
[[ $(stamp) == "$before" ]] || fail "installing again changed the program folder"
say "reinstall, remove, purge and install again leave the program folder as it was; the purge forgot the answers"
