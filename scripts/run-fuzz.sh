#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (see `make fuzz`) for SECONDS each, one after the
# other, starting from the seed corpora and the kept regression inputs in fuzz/.
#
#   run-fuzz.sh BUILD_DIR SECONDS [TARGET...]
#
# New inputs go to BUILD_DIR/fuzz-corpus/<target> (kept between runs, never into the
# tree), or below FUZZ_CORPUS_DIR when set; an input that crashes, hangs or fails a check is written to
# BUILD_DIR/fuzz-findings/ and ends the run with a failure. Keep such an input in
# fuzz/regressions/<target>/ once its fault is mended.
set -euo pipefail
build_dir=${1:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: run-fuzz.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build_dir"/fuzz-targets/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"

failed=()
for target in "${targets[@]}"; do
  corpus="${FUZZ_CORPUS_DIR:-$build_dir/fuzz-corpus}/$target"
  mkdir -p "$corpus"
  inputs=("$corpus" "$source_dir/fuzz/corpus/$target")
  if [ -d "$source_dir/fuzz/regressions/$target" ]; then
    inputs+=("$source_dir/fuzz/regressions/$target")
  fi
  echo "== fuzz $target for ${seconds}s"
  # -timeout: one input running longer than this is a hang. -rss_limit_mb: one that makes
  # the process grow past this is a fault too.
  if ! "$build_dir/fuzz-targets/fuzz_$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -dict="$source_dir/fuzz/json.dict" -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "${inputs[@]}" \
      > "$build_dir/fuzz-$target.log" 2>&1; then
    tail -n 60 "$build_dir/fuzz-$target.log"
    failed+=("$target")
  else
    grep -E "^stat::(number_of_executed_units|new_units_added)" "$build_dir/fuzz-$target.log" | tr '\n' ' '
    echo
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzz targets that found a fault: ${failed[*]} (inputs in $findings)"
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran without a finding."
