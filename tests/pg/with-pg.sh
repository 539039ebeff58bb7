#!/usr/bin/env bash
# Runs a command with a private PostgreSQL server of its own:
#   tests/pg/with-pg.sh <command...>
# The server lives in a fresh folder morvik-pg.XXXXXX in the temporary folder,
# listens only on a Unix socket there, and is stopped and removed on every exit.
# Inside the command MORVIK_TEST_PG (a "PgSqlServer=...;PgSqlDatabase=...;"
# description), MORVIK_TEST_PG_USER, MORVIK_TEST_PG_PASSWORD and libpq's PG*
# variables name it. When the server cannot start, CI=true fails; otherwise a
# warning is printed and the command runs without those variables.
set -uo pipefail

if [[ $# -eq 0 ]]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi

pg_user=morvik_test
pg_port=5432
work=""
data=""
started=0
child=""

warn() { echo "with-pg: $*" >&2; }

# Runs a server program as the server's account: the postgres account when we
# are root (the server refuses to run as root), else the calling user.
as_server() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  if [[ -n "$child" ]] && kill -0 "$child" 2>/dev/null; then
    kill -TERM "$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  if [[ $started -eq 1 && -f "$data/postmaster.pid" ]]; then
    as_server "$pg_bin/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null 2>&1 ||
      as_server "$pg_bin/pg_ctl" -D "$data" -m immediate -w -t 30 stop >/dev/null 2>&1
  fi
  [[ -n "$work" && -d "$work" ]] && rm -rf -- "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The newest installed server of version 15 or later (Debian keeps the server
# programs outside PATH, below /usr/lib/postgresql/<version>/bin).
find_server() {
  local dir version best="" best_version=0
  for dir in /usr/lib/postgresql/*/bin /usr/local/pgsql/bin; do
    [[ -x "$dir/initdb" && -x "$dir/pg_ctl" && -x "$dir/postgres" ]] || continue
    version=$("$dir/postgres" --version 2>/dev/null | sed -n 's/.* \([0-9][0-9]*\)[.0-9]*.*/\1/p')
    [[ -n "$version" && "$version" -ge 15 && "$version" -gt "$best_version" ]] || continue
    best="$dir"
    best_version="$version"
  done
  if [[ -z "$best" ]] && command -v pg_config >/dev/null; then
    dir=$(pg_config --bindir)
    [[ -x "$dir/initdb" && -x "$dir/pg_ctl" ]] && best="$dir"
  fi
  echo "$best"
}

start_server() {
  pg_bin=$(find_server)
  if [[ -z "$pg_bin" ]]; then
    warn "no PostgreSQL server of version 15 or later is installed"
    return 1
  fi
  if [[ $(id -u) -eq 0 ]] && ! id postgres >/dev/null 2>&1; then
    warn "running as root but the postgres account does not exist"
    return 1
  fi

  work=$(mktemp -d -t morvik-pg.XXXXXX) || return 1
  data="$work/data"
  local pwfile="$work/pwfile"
  pg_password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  (umask 077 && printf '%s\n' "$pg_password" >"$pwfile")
  [[ $(id -u) -eq 0 ]] && chown -R postgres: "$work"

  if ! as_server "$pg_bin/initdb" -D "$data" -U "$pg_user" --pwfile="$pwfile" \
      --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
      --locale-provider=icu --icu-locale=sv-SE >"$work/initdb.log" 2>&1; then
    rm -f "$pwfile"
    warn "initdb failed:"
    tail -n 20 "$work/initdb.log" >&2
    return 1
  fi
  rm -f "$pwfile"

  # Only a Unix socket in our own folder: no clash with any other server.
  {
    echo "listen_addresses = ''"
    echo "unix_socket_directories = '${work//\'/\'\'}'"
    echo "port = $pg_port"
    echo "TimeZone = 'UTC'"
    echo "fsync = off"
  } | as_server tee -a "$data/postgresql.conf" >/dev/null

  started=1
  if ! as_server "$pg_bin/pg_ctl" -D "$data" -l "$work/server.log" -w -t 60 start >/dev/null 2>&1; then
    warn "the PostgreSQL server did not start; the end of its log:"
    tail -n 30 "$work/server.log" >&2 2>/dev/null
    return 1
  fi
  return 0
}

if start_server; then
  export MORVIK_TEST_PG="PgSqlServer=$work:$pg_port;PgSqlDatabase=postgres;"
  export MORVIK_TEST_PG_USER="$pg_user"
  export MORVIK_TEST_PG_PASSWORD="$pg_password"
  export PGHOST="$work" PGPORT="$pg_port" PGUSER="$pg_user" PGPASSWORD="$pg_password" PGDATABASE=postgres
else
  if [[ "${CI:-}" == "true" ]]; then
    warn "cannot run without the PostgreSQL test server (CI=true)"
    exit 1
  fi
  warn "WARNING: the PostgreSQL test server is not running; tests that need it are skipped"
  if [[ $started -eq 1 && -f "$data/postmaster.pid" ]]; then
    as_server "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1
  fi
  started=0
  rm -rf -- "$work"
  work=""
  unset MORVIK_TEST_PG MORVIK_TEST_PG_USER MORVIK_TEST_PG_PASSWORD
fi

# The command runs in the background (with our standard input) so that a TERM
# or INT reaches the trap at once; the trap stops the command and the server.
"$@" <&0 &
child=$!
wait "$child"
rc=$?
child=""
exit "$rc"
