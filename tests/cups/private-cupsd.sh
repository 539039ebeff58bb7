#!/bin/sh
# A private CUPS server for a test, with one card printer queue:
#   tests/cups/private-cupsd.sh <server folder> <job folder> [queue]
# Writes the server's configuration into <server folder> (made when missing;
# what an earlier server left there is replaced), with the queue <queue>
# ("Kortskrivare" unless named): the card printer of card-printer.ppd on the
# back-end card-backend, which writes each job's document and options into
# <job folder>. Then runs cupsd in the foreground in place of this script, so
# that the caller holds the server's process and ends it by its id.
# The server listens only on the socket <server folder>/cups.sock. Its
# clients set CUPS_SERVER=<server folder>/cups.sock and
# CUPS_SERVERROOT=<server folder>, where libcups finds a local server's PPD
# files as it finds the system server's in /etc/cups. Folders are absolute and
# without blanks (the job folder stands in a device URI).
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 <server folder> <job folder> [queue]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
server=${1:?the server folder}
jobs=${2:?the folder for the printed jobs}
queue=${3:-Kortskrivare}

mkdir -p "$server" "$jobs"
rm -rf "$server/bin" "$server/spool" "$server/cache" "$server/state" "$server/log" "$server/ppd" \
  "$server/printers.conf" "$server/cups.sock"
mkdir -p "$server/bin/backend" "$server/spool/temp" "$server/cache" "$server/state" "$server/log" "$server/ppd"
# The server's helper (cups-exec) is the system's; the only back-end is ours.
ln -s /usr/lib/cups/daemon "$server/bin/daemon"
# Mode 0700: a server running as root runs the back-end as root, which
# may write into the job folder of whoever runs the test.
install -m 700 "$here/card-backend" "$server/bin/backend/morvikcard"
cp "$here/card-printer.ppd" "$server/ppd/$queue.ppd"
group=$(id -gn)

cat >"$server/cups-files.conf" <<CONF
ServerRoot $server
ServerBin $server/bin
StateDir $server/state
CacheDir $server/cache
RequestRoot $server/spool
TempDir $server/spool/temp
DataDir /usr/share/cups
AccessLog $server/log/access_log
ErrorLog $server/log/error_log
PageLog $server/log/page_log
Printcap $server/printcap
SystemGroup $group
FileDevice No
CONF

# Every operation is open to every client of the socket: the server is the
# test's alone.
cat >"$server/cupsd.conf" <<CONF
Listen $server/cups.sock
Browsing Off
WebInterface No
LogLevel info
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat >"$server/printers.conf" <<CONF
<DefaultPrinter $queue>
Info Kortskrivare för tester
MakeModel Morvik Testkortskrivare
DeviceURI morvikcard:$jobs
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF

exec cupsd -f -c "$server/cupsd.conf" -s "$server/cups-files.conf"
