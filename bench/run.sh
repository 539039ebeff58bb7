#!/usr/bin/env bash
# make bench: the card list and the heavy commands as a user meets them, on
# registers of BENCH_SIZES cards, on SQLite (and on PostgreSQL when
# tests/pg/with-pg.sh started the private server), for each build of
# BENCH_BUILDS (the `make run` build and the package's optimised build).
# <build>/bench/card-list-bench drives the program's own main window
# offscreen through the actions of a caseworker's day and the commands
# "Statistik...", "Ersätt...", a report to .xlsx and "Packa och reparera";
# beside each action's time stands the time of the engine's own tools doing
# its work (its yardstick, see card_list_bench.cpp): reading statements
# through the engine's client (for SQLite our <build>/bench/sqlite-client,
# which has the program's collation and so uses the same sort indexes; psql
# for PostgreSQL), with their output discarded; statements that write
# through Debian's sqlite3 with the build's extension morvik-sqlite, or
# psql; a report's query through the same client into
# <build>/bench/xlsx-client. Prints one table and writes it to
# $BENCH_DIR/results.md. The registers' first year holds more dates than
# any other (make-register --first-year-largest), as an office's register
# that began with its old cards does, and nine holders in ten live in the
# office's own town (--own-town), as a municipality's do. SQLite registers
# are generated once into $BENCH_DIR and reused (the bench leaves them as it
# found them, the sort index a click makes aside); PostgreSQL ones are
# generated into the run's private server, once for all builds.
set -euo pipefail
cd "$(dirname "$0")/.."

builds=${BENCH_BUILDS:-${BUILD_DIR:-build}}
first_build=${builds%% *}
bench_dir=${BENCH_DIR:-$first_build/bench}
sizes=${BENCH_SIZES:-10000 100000 1000000}
make_register="$first_build/bench/make-register"
mkdir -p "$bench_dir"
bench_dir=$(cd "$bench_dir" && pwd)
source_dir=$(pwd)
export QT_QPA_PLATFORM=offscreen
# Other work on the machine lengthens every wall-clock figure: said with them.
load=$(cut -d' ' -f1-3 /proc/loadavg)

# Seconds since some fixed moment, with a fraction.
now() { date +%s.%N; }

# The seconds the engine's tools took for the yardstick of a file: for
# "read", the time of the statements themselves, without the client's start
# and connection, as it reports them (sqlite-client's own figure, the sum of
# psql's \timing lines); for "shown", "write" and "xlsx", the wall time of
# the tool (for "shown", the client started on the statements, connected,
# and its rows written out; for "xlsx", the client and xlsx-client
# together).
client_seconds() {  # build engine kind file
  local build=$1 engine=$2 kind=$3 statements=$4 start
  local extension="$build/database/sqlite_extension/morvik-sqlite"
  case $engine/$kind in
    SQLite/read)
      "$build/bench/sqlite-client" "$file" <"$statements" | cut -f1 ;;
    PostgreSQL/read|PostgreSQL/write)
      psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c '\timing on' -f "$statements" |
        awk '/^Time: / { sum += $2 } END { printf "%.3f", sum / 1000 }' ;;
    SQLite/shown)
      start=$(now)
      "$build/bench/sqlite-client" "$file" <"$statements" >/dev/null
      awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }' ;;
    PostgreSQL/shown)
      start=$(now)
      psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$statements" >/dev/null
      awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }' ;;
    SQLite/write)
      start=$(now)
      sqlite3 -batch -bail -cmd ".load $extension" "$file" <"$statements" >/dev/null
      awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }' ;;
    SQLite/xlsx)
      start=$(now)
      sqlite3 -batch -bail -cmd ".load $extension" -cmd ".mode tabs" -cmd ".headers on" "$file" <"$statements" |
        "$build/bench/xlsx-client" "$folder/client.xlsx" >/dev/null
      awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }' ;;
    PostgreSQL/xlsx)
      start=$(now)
      psql -X -q -v ON_ERROR_STOP=1 -A -F $'\t' -P footer=off -d "$db" -f "$statements" |
        "$build/bench/xlsx-client" "$folder/client.xlsx" >/dev/null
      awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }' ;;
  esac
}

# A fresh program folder whose ini file names the register.
program_folder() {  # folder, ini text
  rm -rf "$1"
  mkdir -p "$1/runtime"
  chmod 700 "$1/runtime"
  cp "$source_dir/data/Keys.ini" "$1/Keys.ini"
  # The program's ini file is named after the program.
  printf '%b' "$2" >"$1/card-list-bench.ini"
}

# The goal of an action, "<seconds>|<MB>[|-]": its time in seconds ("-":
# none, the ratio only; empty: no time at all), its most resident memory,
# and "-" when its time is held to the seconds alone, not to the client's
# ratio (the synchronisation does more than its yardstick's one read). The
# commands, a column without a sort index and the searches over every field
# are held to 100 MB, the card list's other actions to 150 MB; the count of
# a search over every field is held to its memory only.
goal_of() {
  case $1 in
    log-in*) echo "1.0|150" ;;
    "Alla fält"*count*) echo "|100" ;;
    "Alla fält"*) echo "1.0|100" ;;
    Synkronisera*) echo "300|100|-" ;;
    "scroll bar"*) echo "0.2|150" ;;
    info*) echo "|150" ;;
    "header click Telefon"*) echo "0.5|100" ;;
    Statistik*) echo "2.0|100" ;;
    "Ersätt"*|"Packa"*) echo "-|100" ;;
    report*) echo "|100" ;;
    *) echo "0.5|150" ;;
  esac
}

# The build's name in the table.
build_name() {  # build folder
  if grep -q '^CMAKE_BUILD_TYPE:STRING=Release' "$1/CMakeCache.txt" 2>/dev/null; then
    echo "package (optimised)"
  else
    echo "make run"
  fi
}

rows=()
notes=()
add_rows() {  # build engine size < bench output
  local build=$1 engine=$2 size=$3 name
  local action value cpu waited resident statements kind client ratio goal time memory ratio_goal holds
  name=$(build_name "$build")
  # Read with a separator that is not white space: a tab is, and read would
  # run two tabs around an empty field into one.
  while IFS=$'\037' read -r action value cpu waited resident statements kind; do
    if [[ $action == "#" ]]; then
      notes+=("- $name, $engine, $size cards: $value")
      continue
    fi
    if [[ $action == "peak memory" ]]; then
      holds=$(awk -v m="$value" 'BEGIN { print (m <= 150) ? "holds" : "misses" }')
      rows+=("| peak resident memory | $name | $engine | $size | | | | | | $value | ≤ 150 MB | $holds |")
      continue
    fi
    client=$(client_seconds "$build" "$engine" "${kind:-read}" "$statements")
    if [[ $kind == shown ]]; then
      notes+=("- $name, $engine, $size cards: $action: the client's statements alone $(client_seconds "$build" "$engine" read "$statements") s")
    fi
    ratio=$(awk -v p="$value" -v c="$client" 'BEGIN { if (c > 0) printf "%.2f", p / c; else print "-" }')
    IFS='|' read -r time memory ratio_goal <<<"$(goal_of "$action")"
    if [[ -z $time ]]; then
      # No time asked of these: only their memory.
      holds=$(awk -v m="$resident" -v g="$memory" 'BEGIN { print (m <= g) ? "holds" : "misses" }')
      goal="≤ $memory MB"
    else
      holds=$(awk -v p="$value" -v g="$time" -v r="$ratio" -v m="$resident" -v l="$memory" -v n="${ratio_goal:-}" \
        'BEGIN { ok = (g == "-" || p <= g) && m <= l && (n == "-" || r == "-" || r <= 1.5); print ok ? "holds" : "misses" }')
      goal="≤ 1.5×, ≤ $memory MB"
      [[ ${ratio_goal:-} == "-" ]] && goal="≤ $memory MB"
      [[ $time != "-" ]] && goal="≤ $time s, $goal"
    fi
    rows+=("| $action | $name | $engine | $size | $value | $cpu | $waited | $client | $ratio | $resident | $goal | $holds |")
  done < <(tr '\t' '\037')
}

# Runs the bench twice on the folder's register, the first time untimed and
# without the commands that write: the register's pages are then in the
# system's memory, as they are for the client that runs after it.
# BENCH_SEARCHES=1 runs only the log-in and the searches over every field.
run_bench() {  # build folder statements-folder output-file
  local only=()
  [[ -n ${BENCH_SEARCHES:-} ]] && only=(--searches)
  MORVIK_PROGRAM_FOLDER=$2 XDG_RUNTIME_DIR=$2/runtime "$1/bench/card-list-bench" --statements "$3" --light \
    "${only[@]}" >/dev/null
  MORVIK_PROGRAM_FOLDER=$2 XDG_RUNTIME_DIR=$2/runtime "$1/bench/card-list-bench" --statements "$3" "${only[@]}" >"$4"
}

for size in $sizes; do
  file="$bench_dir/register-$size-own-town.sqlite"
  if [[ ! -f $file ]]; then
    # Made under another name first: a run cut short leaves no register
    # that a later run would take for whole.
    part="$bench_dir/register-$size-own-town.part.sqlite"
    rm -f "$part" "$part-wal" "$part-shm" "$part-journal"
    "$make_register" --cards "$size" --first-year-largest --own-town --sqlite "$part"
    mv "$part" "$file"
  fi
  for build in $builds; do
    folder="$bench_dir/folder-$(basename "$build")-sqlite-$size"
    program_folder "$folder" "[Databas]\r\nNamn=$file\r\n"
    run_bench "$build" "$folder" "$folder/sql" "$folder/figures.txt"
    add_rows "$build" SQLite "$size" <"$folder/figures.txt"
  done

  if [[ -n ${MORVIK_TEST_PG:-} ]]; then
    db="morvik_bench_$size"
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
    psql -X -q -d postgres -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'" >/dev/null
    server=${MORVIK_TEST_PG%%;*}
    description="$server;PgSqlDatabase=$db;"
    "$make_register" --cards "$size" --first-year-largest --own-town --pg "$description"
    # What autovacuum gives a register that has stood a while: the planner's
    # statistics, and the visibility map that lets an index answer alone.
    psql -X -q -d "$db" -c "VACUUM ANALYZE" >/dev/null
    for build in $builds; do
      folder="$bench_dir/folder-$(basename "$build")-pg-$size"
      program_folder "$folder" "[Databas]\r\nNamn=$description\r\nLogin=$MORVIK_TEST_PG_USER\r\nLösenord=$MORVIK_TEST_PG_PASSWORD\r\n"
      MORVIK_BENCH_PG=1 run_bench "$build" "$folder" "$folder/sql" "$folder/figures.txt"
      add_rows "$build" PostgreSQL "$size" <"$folder/figures.txt"
    done
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
  fi
done

{
  echo "Load average at the start: $load; at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| action | build | engine | cards | program (s) | program CPU (s) | waiting for a CPU (s) | client (s) | ratio | peak resident (MB) | goal | |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  printf '%s\n' "${notes[@]}"
} | tee "$bench_dir/results.md"
