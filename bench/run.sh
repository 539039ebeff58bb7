#!/usr/bin/env bash
# make bench: the card list as a user meets it, on registers of BENCH_SIZES
# cards, on SQLite (and on PostgreSQL when tests/pg/with-pg.sh started the
# private server). build/bench/card-list-bench drives the program's own main
# window offscreen through the actions of a caseworker's day; beside each
# action's time stands the time of the engine's own client running the same
# statements (for SQLite our build/bench/sqlite-client, which has the
# program's collation and so uses the same sort indexes; psql for
# PostgreSQL), with its output discarded. Prints one table and writes it to
# $BENCH_DIR/results.md. SQLite registers are generated once into $BENCH_DIR
# and reused; PostgreSQL ones are generated into the run's private server.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
bench_dir=${BENCH_DIR:-$build/bench}
sizes=${BENCH_SIZES:-10000 100000 1000000}
make_register="$build/bench/make-register"
list_bench="$build/bench/card-list-bench"
sqlite_client="$build/bench/sqlite-client"
mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)
source_dir=$(pwd)
export QT_QPA_PLATFORM=offscreen
# Other work on the machine lengthens every wall-clock figure: said with them.
load=$(cut -d' ' -f1-3 /proc/loadavg)

# The seconds the engine's client took for the statements of a file: the
# time of the statements themselves, without the client's start and
# connection, as it reports them (sqlite-client's own figure, the sum of
# psql's \timing lines).
client_seconds() {  # engine file
  if [[ $1 == SQLite ]]; then
    "$sqlite_client" "$file" <"$2" | cut -f1
  else
    psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c '\timing on' -f "$2" |
      awk '/^Time: / { sum += $2 } END { printf "%.3f", sum / 1000 }'
  fi
}

# A fresh program folder whose ini file names the register.
program_folder() {  # folder, ini text
  rm -rf "$1"
  mkdir -p "$1/runtime"
  chmod 700 "$1/runtime"
  cp "$source_dir/data/Keys.ini" "$1/Keys.ini"
  # The program's ini file is named after the program.
  printf '%b' "$2" >"$1/$(basename "$list_bench").ini"
}

# The goal of an action's time, in seconds; empty for none.
goal_of() {
  case $1 in
    log-in*) echo 1.0 ;;
    "scroll bar"*) echo 0.2 ;;
    info*) echo "" ;;
    *) echo 0.5 ;;
  esac
}

rows=()
notes=()
add_rows() {  # engine size < bench output
  local engine=$1 size=$2
  local action value cpu waited resident statements client ratio goal holds
  # Read with a separator that is not white space: a tab is, and read would
  # run two tabs around an empty field into one.
  while IFS=$'\037' read -r action value cpu waited resident statements; do
    if [[ $action == "#" ]]; then
      notes+=("- $engine, $size cards: $value")
      continue
    fi
    if [[ $action == "peak memory" ]]; then
      holds=$(awk -v m="$value" 'BEGIN { print (m <= 150) ? "holds" : "misses" }')
      rows+=("| peak resident memory | $engine | $size | | | | | | $value | ≤ 150 MB | $holds |")
      continue
    fi
    # Every statement the action ran, one client process.
    client=$(client_seconds "$engine" "$statements")
    ratio=$(awk -v p="$value" -v c="$client" 'BEGIN { if (c > 0) printf "%.2f", p / c; else print "-" }')
    goal=$(goal_of "$action")
    if [[ -n $goal ]]; then
      holds=$(awk -v p="$value" -v g="$goal" -v r="$ratio" -v m="$resident" \
        'BEGIN { ok = p <= g && m <= 150 && (r == "-" || r <= 1.5); print ok ? "holds" : "misses" }')
      goal="≤ $goal s, ≤ 1.5×"
    else
      holds=""
    fi
    rows+=("| $action | $engine | $size | $value | $cpu | $waited | $client | $ratio | $resident | $goal | $holds |")
  done < <(tr '\t' '\037')
}

# Runs the bench twice on the folder's register, the first time untimed:
# the register's pages are then in the system's memory, as they are for the
# client that runs after it.
run_bench() {  # folder statements-folder output-file
  MORVIK_PROGRAM_FOLDER=$1 XDG_RUNTIME_DIR=$1/runtime "$list_bench" --statements "$2" >/dev/null
  MORVIK_PROGRAM_FOLDER=$1 XDG_RUNTIME_DIR=$1/runtime "$list_bench" --statements "$2" >"$3"
}

for size in $sizes; do
  file="$bench_dir/register-$size.sqlite"
  if [[ ! -f $file ]]; then
    # Made under another name first: a run cut short leaves no register
    # that a later run would take for whole.
    part="$bench_dir/register-$size.part.sqlite"
    rm -f "$part" "$part-wal" "$part-shm" "$part-journal"
    "$make_register" --cards "$size" --sqlite "$part"
    mv "$part" "$file"
  fi
  folder="$bench_dir/folder-sqlite-$size"
  program_folder "$folder" "[Databas]\r\nNamn=$file\r\n"
  run_bench "$folder" "$bench_dir/sql/sqlite-$size" "$folder/figures.txt"
  add_rows SQLite "$size" <"$folder/figures.txt"

  if [[ -n ${MORVIK_TEST_PG:-} ]]; then
    db="morvik_bench_$size"
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
    psql -X -q -d postgres -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'" >/dev/null
    server=${MORVIK_TEST_PG%%;*}
    description="$server;PgSqlDatabase=$db;"
    "$make_register" --cards "$size" --pg "$description"
    # What autovacuum gives a register that has stood a while: the planner's
    # statistics, and the visibility map that lets an index answer alone.
    psql -X -q -d "$db" -c "VACUUM ANALYZE" >/dev/null
    folder="$bench_dir/folder-pg-$size"
    program_folder "$folder" "[Databas]\r\nNamn=$description\r\nLogin=$MORVIK_TEST_PG_USER\r\nLösenord=$MORVIK_TEST_PG_PASSWORD\r\n"
    MORVIK_BENCH_PG=1 run_bench "$folder" "$bench_dir/sql/pg-$size" "$folder/figures.txt"
    add_rows PostgreSQL "$size" <"$folder/figures.txt"
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
  fi
done

{
  echo "Load average at the start: $load; at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| action | engine | cards | program (s) | program CPU (s) | waiting for a CPU (s) | client (s) | ratio | resident (MB) | goal | |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  printf '%s\n' "${notes[@]}"
} | tee "$bench_dir/results.md"
