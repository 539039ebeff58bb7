#!/usr/bin/env bash
# make bench, printing: a 3 x 8 label sheet of 2,400 labels (three data texts
# and a Code 128 barcode each), a list of 10,000 rows of five columns and a
# batch of BENCH_CARDS permit cards (front and back, photo and signature),
# each printed to PDF by the layout engine (bench/print-bench), and the same
# label sheet made by glabels-3-batch from the same rows in the same run. Both
# label PDFs must hold 100 pages and the same 2,400 names. Prints one table
# and writes it to $BENCH_DIR/print-results.md.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)

build=${BUILD_DIR:-build}
bench_dir=${BENCH_DIR:-$build/bench}
cards=${BENCH_CARDS:-1000}
print_bench="$build/bench/print-bench"
work="$bench_dir/print"
rm -rf "$work"
mkdir -p "$work/folder"
work=$(cd "$work" && pwd)
print_bench=$(cd "$(dirname "$print_bench")" && pwd)/print-bench
export MORVIK_PROGRAM_FOLDER="$work/folder"
export QT_QPA_PLATFORM=offscreen

# The rows: the labels' as TSV for the engine and CSV for glabels, the list's
# as TSV (Windows-1252, CR LF, as the program's row files are).
/usr/bin/python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(f"{work}/labels.tsv", "w", encoding="cp1252", newline="") as tsv, \
     open(f"{work}/labels.csv", "w", encoding="utf-8", newline="") as csv:
    tsv.write("Namn\tGata\tOrt\tNr\r\n")
    csv.write("Namn,Gata,Ort,Nr\n")
    for i in range(1, 2401):
        row = (f"Person {i}", f"Storgatan {i % 200}", f"{10000 + i % 89999} Ort {i % 7}", str(100000 + i))
        tsv.write("\t".join(row) + "\r\n")
        csv.write(",".join(row) + "\n")
with open(f"{work}/list.tsv", "w", encoding="cp1252", newline="") as tsv:
    tsv.write("Namn\tGata\tOrt\tNr\tGiltigt\r\n")
    for i in range(1, 10001):
        tsv.write(f"Person {i}\tStorgatan {i % 200}\t{10000 + i % 89999} Ort {i % 7}\t{100000 + i}\t2023-06-{1 + i % 28:02d}\r\n")
PY

pages_of() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
names_in() { pdftotext "$1" - | grep -oE 'Person [0-9]+' | sort -u | wc -l; }
fail() { echo "print.sh: $*" >&2; exit 1; }

rows=()
seconds=
run_ours() {  # name expected-pages pdf print-bench arguments...; sets seconds
  local name=$1 pages=$2 pdf=$3
  shift 3
  local line memory
  line=$("$print_bench" "$@" 2>"$work/$name.log") || fail "$name failed: $(tail -3 "$work/$name.log")"
  IFS=$'\t' read -r _ seconds memory <<<"$line"
  [[ $(pages_of "$pdf") == "$pages" ]] || fail "$name: $(pages_of "$pdf") pages, not $pages"
  rows+=("| $name | $seconds | $memory |")
}

run_ours "2,400 labels (100 sheets)" 100 "$work/labels.pdf" \
  labels "$source/bench/labels_3x8.vxe" "$work/labels.tsv" "$work/labels.pdf"
labels_s=$seconds
[[ $(names_in "$work/labels.pdf") == 2400 ]] || fail "our label sheet does not hold the 2,400 names"
run_ours "10,000-row list (5 columns)" 200 "$work/list.pdf" \
  list "$source/bench/list_5col.vxl" "$work/list.tsv" "$work/list.pdf"
run_ours "$cards permit cards, front and back" 2 "$work/card.pdf" \
  cards "$cards" "$source/data/Layout/morvikFP.vxb" "$source/tests/fixtures/layout/card.vars" \
  "$source/tests/fixtures/img/photo.jpg" "$source/tests/fixtures/img/signature.png" "$work/card.pdf"

# glabels finds a relative merge file from the current folder.
cp "$source/bench/labels_3x8.glabels" "$work/"
start=$(date +%s%N)
(cd "$work" && glabels-3-batch -o glabels.pdf labels_3x8.glabels >glabels.log 2>&1) ||
  fail "glabels-3-batch failed: $(tail -3 "$work/glabels.log")"
end=$(date +%s%N)
glabels_s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
[[ $(pages_of "$work/glabels.pdf") == 100 ]] || fail "glabels made $(pages_of "$work/glabels.pdf") pages, not 100"
[[ $(names_in "$work/glabels.pdf") == 2400 ]] || fail "the glabels sheet does not hold the 2,400 names"
ratio=$(awk -v o="$labels_s" -v g="$glabels_s" 'BEGIN { printf "%.2f", o / g }')
rows+=("| 2,400 labels by glabels-3-batch | $glabels_s | |")
rows+=("| ratio ours / glabels (labels) | $ratio | |")

{
  echo "| printing to PDF | seconds | peak memory (MB) |"
  echo "|---|---|---|"
  printf '%s\n' "${rows[@]}"
} | tee "$bench_dir/print-results.md"
