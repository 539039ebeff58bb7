#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for FUZZ_SECONDS each:
#   fuzz/run.sh BUILD-DIR [TARGET...]
# Each target starts from its seed corpus (fuzz/corpus/<target>/) and its
# kept inputs (tests/fixtures/fuzz-regressions/<target>/); what it learns
# goes to BUILD-DIR/fuzz-corpus/<target>/, its output to
# BUILD-DIR/fuzz-logs/<target>.log and an input that finds a fault to
# BUILD-DIR/fuzz-findings/. Prints the runs per target; fails when any
# target found something.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: fuzz/run.sh BUILD-DIR [TARGET...]}
shift
seconds=${FUZZ_SECONDS:-60}
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for program in "$build"/fuzz/*_fuzzer; do
    name=$(basename "$program")
    targets+=("${name%_fuzzer}")
  done
fi
mkdir -p "$build/fuzz-corpus" "$build/fuzz-logs" "$build/fuzz-findings"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
failed=()
for target in "${targets[@]}"; do
  program="$build/fuzz/${target}_fuzzer"
  if [[ ! -x "$program" ]]; then
    echo "fuzz: $target: no program $program"
    failed+=("$target")
    continue
  fi
  corpus=("$build/fuzz-corpus/$target" "$here/fuzz/corpus/$target")
  [[ -d "$here/tests/fixtures/fuzz-regressions/$target" ]] && corpus+=("$here/tests/fixtures/fuzz-regressions/$target")
  mkdir -p "${corpus[0]}"
  log="$build/fuzz-logs/$target.log"
  "$program" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-findings/$target-" "${corpus[@]}" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  spent=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  if [[ $rc -eq 0 ]]; then
    per=$(( ${spent:-0} > 0 ? ${runs:-0} / spent : ${runs:-0} ))
    printf 'fuzz: %-20s %9s runs in %4s s (%s/s), no finding\n' "$target" "${runs:-?}" "${spent:-?}" "$per"
  else
    echo "fuzz: $target FOUND A FAULT (exit $rc): see $log and $build/fuzz-findings/$target-*"
    grep -m3 -E 'ERROR: |runtime error|fuzz: ' "$log" | sed 's/^/  /'
    failed+=("$target")
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: findings or failures in: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, no finding"
