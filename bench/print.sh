#!/usr/bin/env bash
# make bench, printing: a 3 x 8 label sheet of 2,400 labels (three data texts
# and a Code 128 barcode each), a list of 10,000 rows of five columns and a
# batch of BENCH_CARDS permit cards (front and back, photo and signature, on
# card-sized pages, as the program prints the cards ready for print to
# "PDF-fil": one file), each printed to PDF by the layout engine
# (bench/print-bench); and in the same run the same label sheet made by
# glabels-3-batch from the same rows, and the same cards made by it from
# bench/card-front.glabels and card-back.glabels, the card's equivalent
# (its fronts and its backs as two files). Both label PDFs must hold 100
# pages and the same 2,400 names, both card batches two pages a card and
# every permit number. Prints one table and writes it to
# $BENCH_DIR/print-results.md.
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
# The cards' rows for glabels: the permit number and its barcode of each
# card, as print-bench numbers them; everything else on the card is the
# same on every card and is written into bench/card-front.glabels and
# bench/card-back.glabels.
/usr/bin/python3 - "$work" "$cards" <<'PY'
import sys
work, cards = sys.argv[1], int(sys.argv[2])
with open(f"{work}/card-front.csv", "w", encoding="utf-8", newline="") as out:
    out.write("Nr,Streckkod\n")
    for i in range(1, cards + 1):
        permit = f"4711-{i:05d}"
        out.write(f"{permit},0780{permit[-5:]}\n")
PY
# The pictures: the holder's in the work folder (glabels reads them from
# there), the issuer's logo in the program folder's logo folder, where the
# card's logo object looks for it.
cp "$source/tests/fixtures/img/photo.jpg" "$source/tests/fixtures/img/signature.png" "$source/tests/fixtures/img/logo.jpg" "$work/"
mkdir -p "$work/folder/logo"
cp "$source/tests/fixtures/img/logo.jpg" "$work/folder/logo/"

pages_of() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
names_in() { pdftotext "$1" - | grep -oE 'Person [0-9]+' | sort -u | wc -l; }
permits_in() { pdftotext "$1" - | grep -oE '4711-[0-9]{5}' | sort -u | wc -l; }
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
run_ours "$cards permit cards, front and back" $((2 * cards)) "$work/cards.pdf" \
  cards "$cards" "$source/data/Layout/morvikFP.vxb" "$source/bench/card.vars" \
  "$work/photo.jpg" "$work/signature.png" "$work/cards.pdf"
cards_s=$seconds
[[ $(permits_in "$work/cards.pdf") == "$cards" ]] || fail "our card batch does not hold the $cards permit numbers"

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

# The fronts from the merge file, the backs as one sheet a card: two
# documents, timed together.
cp "$source/bench/card-front.glabels" "$source/bench/card-back.glabels" "$work/"
start=$(date +%s%N)
(cd "$work" && glabels-3-batch -o glabels-fronts.pdf card-front.glabels >glabels-cards.log 2>&1 &&
  glabels-3-batch --sheets="$cards" -o glabels-backs.pdf card-back.glabels >>glabels-cards.log 2>&1) ||
  fail "glabels-3-batch failed on the cards: $(tail -3 "$work/glabels-cards.log")"
end=$(date +%s%N)
glabels_cards_s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
for side in fronts backs; do
  [[ $(pages_of "$work/glabels-$side.pdf") == "$cards" ]] ||
    fail "glabels made $(pages_of "$work/glabels-$side.pdf") card $side, not $cards"
done
[[ $(permits_in "$work/glabels-fronts.pdf") == "$cards" ]] || fail "the glabels cards do not hold the $cards permit numbers"
cards_ratio=$(awk -v o="$cards_s" -v g="$glabels_cards_s" 'BEGIN { printf "%.2f", o / g }')
rows+=("| $cards permit cards by glabels-3-batch | $glabels_cards_s | |")
rows+=("| ratio ours / glabels (cards) | $cards_ratio | |")

{
  echo "| printing to PDF | seconds | peak memory (MB) |"
  echo "|---|---|---|"
  printf '%s\n' "${rows[@]}"
} | tee "$bench_dir/print-results.md"
