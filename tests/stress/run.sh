#!/usr/bin/env bash
# The stress suite: several workstations (separate processes) saving cards on
# one register while others read the card list, then the register's checks
# (stress_worker check). With KILLS > 0 a kill run follows on the same
# register: KILLS times a randomly chosen saving worker gets kill -9 at a
# random moment and a new one takes its place; then the checks again.
#
#   run.sh ENGINE WORKERS SAVES READERS [KILLS]
#
# ENGINE: sqlite-wal, sqlite-rollback or postgresql (the private server of
# tests/pg/with-pg.sh; without it the run is skipped with exit code 77, or
# fails when CI=true). STRESS_WORKER names the worker program (default
# build/tests/stress/stress_worker). Prints one summary line per run: saves,
# failures, retries, longest wait.
#
# On PostgreSQL a relay run follows the plain run: the savers reach the
# server through a relay (STRESS_RELAY, default build/tests/support/pg_relay)
# that breaks connections at random moments, also right after it passed a
# COMMIT. Saves fail then, but each must be told truly: the checks find
# every save reported as saved in the register exactly once and none that
# was reported as not saved.
#
# Beside the SQLite runs another program works on the register file:
# Debian's sqlite3 with the program's extension (STRESS_SQLITE_EXTENSION,
# default build/database/sqlite_extension/morvik-sqlite), again and again
# writing a table of its own and counting the cards, each time a new
# process that opens the file and closes it at its end. Its rounds and
# failures are printed; a round that finds the register damaged fails the
# run.
set -euo pipefail

engine=$1 workers=$2 saves=$3 readers=$4 kills=${5:-0}
worker=${STRESS_WORKER:-build/tests/stress/stress_worker}
work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [[ -n ${database:-} ]]; then psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $database" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

journal=()
case $engine in
  sqlite-wal) register="$work/Morvik.sqlite" ;;
  sqlite-rollback) register="$work/Morvik.sqlite" journal=(--rollback-journal) ;;
  postgresql)
    if [[ -z ${MORVIK_TEST_PG:-} ]]; then
      echo "PostgreSQL test server not running (run through tests/pg/with-pg.sh)"
      [[ ${CI:-} == true ]] && exit 1
      exit 77
    fi
    database="morvik_stress_$$_$RANDOM"
    psql -X -q -d postgres -c "CREATE DATABASE $database TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'" >/dev/null
    register="${MORVIK_TEST_PG%%;*};PgSqlDatabase=$database;"
    ;;
  *) echo "unknown engine $engine" >&2; exit 2 ;;
esac

"$worker" create --register "$register" "${journal[@]}"

saved=0 failed=0 retried=0 longest=0
tally() {  # adds the stats files of the finished savers
  local file s f r l
  for file in "$work"/stats-*; do
    [[ -e $file ]] || continue
    read -r s f r l < "$file"
    failed=$((failed + f)) retried=$((retried + r))
    saved=$((saved + s - f))
    ((l > longest)) && longest=$l
    rm -f "$file"
  done
}

extension=${STRESS_SQLITE_EXTENSION:-build/database/sqlite_extension/morvik-sqlite}
start_shell() {  # the other program on an SQLite register, until the stop file
  [[ $engine == sqlite-* ]] || return 0
  (
    while [[ ! -e $work/start ]]; do sleep 0.01; done
    rounds=0 failed=0
    while [[ ! -e $work/stop ]]; do
      if /usr/bin/sqlite3 -batch -bail -cmd ".load $extension" -cmd ".timeout 10000" "$register" \
        "CREATE TABLE IF NOT EXISTS StressShell (n INTEGER); INSERT INTO StressShell VALUES ($rounds);
         DELETE FROM StressShell WHERE n < $rounds - 10; SELECT COUNT(*) FROM QzData;" \
        >/dev/null 2>>"$work/shell-errors"; then
        rounds=$((rounds + 1))
      else
        failed=$((failed + 1))
      fi
    done
    echo "$rounds $failed" >"$work/shell"
  ) &
  pids+=($!)
}
shell_report() {  # the other program's summary line; false when it found damage
  [[ $engine == sqlite-* ]] || return 0
  local rounds=0 failed=0
  [[ -e $work/shell ]] && read -r rounds failed <"$work/shell"
  echo "  sqlite3 beside the workers: $rounds rounds of writes and reads, $failed not done (register busy)"
  rm -f "$work/shell"
  if grep -qiE 'malformed|disk I/O|not a database|corrupt' "$work/shell-errors" 2>/dev/null; then
    sort "$work/shell-errors" | uniq -c | sort -rn | head -5
    return 1
  fi
  return 0
}

start_saver() {  # name saves [register nack-file]
  local nack=()
  [[ -n ${4:-} ]] && nack=(--nack "$4")
  "$worker" save --register "${3:-$register}" "${journal[@]}" --worker "${1//[^0-9]/}" --saves "$2" \
    --ack "$work/ack-$1" --stats "$work/stats-$1" --start "$work/start" "${nack[@]}" 2>>"$work/errors" &
}

# The plain run: every worker makes all its saves.
rm -f "$work/start" "$work/stop"
savers=()
for ((w = 1; w <= workers; w++)); do
  start_saver "$w" "$saves"
  savers+=($!)
done
for ((r = 1; r <= readers; r++)); do
  "$worker" read --register "$register" "${journal[@]}" --stop "$work/stop" --start "$work/start" \
    >"$work/reads-$r" 2>>"$work/errors" &
  pids+=($!)
done
pids+=("${savers[@]}")
start_shell
began=$(date +%s%N)
touch "$work/start"
status=0
for pid in "${savers[@]}"; do wait "$pid" || status=1; done
touch "$work/stop"
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
pids=()
seconds=$(awk -v a="$began" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
tally
rounds=0
for file in "$work"/reads-*; do
  [[ -e $file ]] || continue
  read -r count < "$file" || count=0
  rounds=$((rounds + ${count:-0}))
done
check=$("$worker" check --register "$register" "${journal[@]}" "$work"/ack-* 2>>"$work/errors") || status=1
echo "$engine: $workers workers x $saves saves, $readers readers ($rounds list reads) in $seconds s:" \
  "$saved saves, $failed failures, $retried retries, longest wait $(awk -v l="$longest" 'BEGIN { printf "%.2f", l / 1000 }') s"
echo "  $check"
shell_report || status=1
if ((failed > 0)) || [[ $status != 0 ]]; then
  status=1
  grep -v '^$' "$work/errors" | sort | uniq -c | sort -rn | head -10 || true
fi

if [[ $engine == sqlite-* ]]; then
  # One workstation alone beside sqlite3: no other worker holds the register
  # open then, so a process that lost its locks on the file (by closing a
  # handle of its own on it) would let sqlite3 take the register for unused
  # and delete the WAL file under the worker's connection.
  rm -f "$work/stop" "$work"/stats-*
  saved=0 failed=0 retried=0 longest=0
  start_shell
  lone=$((saves > 100 ? saves : 100))
  start_saver "lone9999" "$lone"
  wait $! || status=1
  touch "$work/stop"
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
  tally
  check=$("$worker" check --register "$register" "${journal[@]}" "$work"/ack-* 2>>"$work/errors") || status=1
  echo "$engine, one worker alone beside sqlite3: $saved saves, $failed failures"
  echo "  $check"
  shell_report || status=1
  ((failed > 0)) && status=1
fi

if [[ $engine == postgresql ]]; then
  # The relay run: every saver's connections go through the relay, which
  # breaks one now and then; the checks then hold the savers to what they
  # were told.
  relay=${STRESS_RELAY:-build/tests/support/pg_relay}
  rm -f "$work/relay-port" "$work"/stats-*
  "$relay" --port-file "$work/relay-port" --mode random --seed "$RANDOM" --seconds 1800 \
    >"$work/relay-out" 2>>"$work/errors" &
  relay_pid=$!
  pids+=("$relay_pid")
  for ((i = 0; i < 200; i++)); do
    [[ -s $work/relay-port ]] && break
    sleep 0.05
  done
  through="PgSqlServer=127.0.0.1:$(cat "$work/relay-port");PgSqlDatabase=$database;"
  saved=0 failed=0 retried=0 longest=0
  savers=()
  for ((w = 1; w <= workers; w++)); do
    start_saver "r$((5000 + w))" "$saves" "$through" "$work/nack-r$((5000 + w))"
    savers+=($!)
  done
  for pid in "${savers[@]}"; do wait "$pid" || status=1; done
  kill -TERM "$relay_pid" 2>/dev/null || true
  wait "$relay_pid" 2>/dev/null || true
  tally
  check=$("$worker" check --register "$register" "$work"/ack-* "$work"/nack-* 2>>"$work/errors") || status=1
  breaks=$(cat "$work/relay-out" 2>/dev/null)
  echo "$engine relay run: $workers workers x $saves saves through a relay that breaks connections" \
    "(${breaks:-no report}): $saved saves, $failed told not saved or not known"
  echo "  $check"
  if [[ ! $breaks =~ ^breaks\ [1-9] ]]; then
    echo "  the relay broke no connection"
    status=1
  fi
  if [[ $status != 0 ]]; then
    grep -v '^$' "$work/errors" | sort | uniq -c | sort -rn | head -10 || true
  fi
fi

if ((kills > 0)); then
  # The kill run: savers that never finish by themselves, one killed and
  # replaced at a time.
  rm -f "$work/stop"
  start_shell
  declare -A running=()
  next=1000
  for ((w = 1; w <= workers; w++)); do
    start_saver "k$next" 1000000
    running[$!]=1
    next=$((next + 1))
  done
  killed=0
  for ((k = 1; k <= kills; k++)); do
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.05 + (r % 400) / 1000 }')"
    victims=("${!running[@]}")
    victim=${victims[$((RANDOM % ${#victims[@]}))]}
    kill -9 "$victim" 2>/dev/null && killed=$((killed + 1))
    wait "$victim" 2>/dev/null || true
    unset "running[$victim]"
    start_saver "k$next" 1000000
    running[$!]=1
    next=$((next + 1))
  done
  for pid in "${!running[@]}"; do kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  touch "$work/stop"
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
  check=$("$worker" check --register "$register" "${journal[@]}" "$work"/ack-* 2>>"$work/errors") || status=1
  echo "$engine kill run: $killed kill -9 during saves and counter draws, $workers savers at a time"
  echo "  $check"
  shell_report || status=1
fi
exit $status
