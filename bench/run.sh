#!/usr/bin/env bash
# make bench: the card list's figures for registers of BENCH_SIZES cards on
# SQLite (and on PostgreSQL when tests/pg/with-pg.sh started the private
# server), beside the engine's own command-line client running the same SQL
# with its output discarded. Prints one table and writes it to
# $BENCH_DIR/results.md. SQLite registers are generated once into $BENCH_DIR
# and reused; PostgreSQL ones are generated into the run's private server.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
bench_dir=${BENCH_DIR:-$build/bench}
sizes=${BENCH_SIZES:-10000 100000 1000000}
make_register="$build/bench/make-register"
list_bench="$build/bench/card-list-bench"
mkdir -p "$bench_dir/folder"
bench_dir=$(cd "$bench_dir" && pwd)
export MORVIK_PROGRAM_FOLDER="$bench_dir/folder"
export QT_QPA_PLATFORM=offscreen

seconds_of() {  # runs the command on the script file, output discarded; prints the seconds
  local script=$1 start end
  shift
  start=$(date +%s%N)
  "$@" <"$script" >/dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}

rows=()
add_rows() {  # engine size client-command < bench output
  local engine=$1 size=$2
  shift 2
  local figure value cpu waited statements client ratio
  while IFS=$'\t' read -r figure value cpu waited statements; do
    if [[ $figure == memory ]]; then
      rows+=("| peak memory (MB) | $engine | $size | $value | | | | |")
      continue
    fi
    if [[ $engine == SQLite ]]; then
      # The shell lacks the program's collation; NOCASE does the same work.
      sed -i 's/COLLATE SWEDISH/COLLATE NOCASE/g' "$statements"
    fi
    # Every statement the figure ran, one client process.
    client=$(seconds_of "$statements" "$@")
    ratio=$(awk -v p="$value" -v c="$client" 'BEGIN { if (c > 0) printf "%.2f", p / c; else print "-" }')
    rows+=("| $figure (s) | $engine | $size | $value | $cpu | $waited | $client | $ratio |")
  done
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
  add_rows SQLite "$size" sqlite3 -bail "$file" < <("$list_bench" --sqlite "$file" --statements "$bench_dir/sql/sqlite-$size")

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
    add_rows PostgreSQL "$size" psql -X -q -v ON_ERROR_STOP=1 -d "$db" < <("$list_bench" --pg "$description" --statements "$bench_dir/sql/pg-$size")
    psql -X -q -d postgres -c "DROP DATABASE IF EXISTS $db" >/dev/null
  fi
done

{
  echo "| figure | engine | cards | program | program CPU | waiting for a CPU | command-line client | ratio |"
  echo "|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
} | tee "$bench_dir/results.md"
