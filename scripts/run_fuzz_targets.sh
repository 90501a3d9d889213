#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a number of seconds each,
# a few at a time, from its seed corpus (fuzz/corpus/<target>, never written)
# and a working corpus in the build directory. An input that crashes, hangs,
# leaks or trips a sanitizer is kept in <build>/fuzz-artifacts/ and makes the
# run fail.
#   scripts/run_fuzz_targets.sh <fuzz build dir> <seconds per target> [parallel runs]
set -uo pipefail

build_dir=${1:?fuzz build directory}
# Absolute, for targets that work in a directory of their own.
build_dir=$(cd "$build_dir" && pwd)
seconds=${2:?seconds per target}
parallel=${3:-1}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
artifacts="$build_dir/fuzz-artifacts"
# What system libraries keep to the end of the process is not the suite's leak.
export LSAN_OPTIONS="suppressions=$source_dir/fuzz/lsan_suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$artifacts" "$build_dir/fuzz-corpus" "$build_dir/fuzz-logs"

targets=()
for exe in "$build_dir"/fuzz/fuzz_*; do
  [[ -f "$exe" && -x "$exe" ]] && targets+=("$exe")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build_dir/fuzz" >&2
  exit 1
fi

run_one() {
  local exe=$1 name
  name=$(basename "$exe")
  mkdir -p "$build_dir/fuzz-corpus/$name"
  if "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=8192 \
       -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
       "$build_dir/fuzz-corpus/$name" "$source_dir/fuzz/corpus/$name" \
       >"$build_dir/fuzz-logs/$name.log" 2>&1; then
    echo "ok      $name ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/fuzz-logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "FAULT   $name: see $build_dir/fuzz-logs/$name.log"
    return 1
  fi
}

failed=0
running=0
pids=()
for exe in "${targets[@]}"; do
  run_one "$exe" &
  pids+=($!)
  running=$((running + 1))
  if (( running >= parallel )); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while (( running > 0 )); do
  wait -n || failed=1
  running=$((running - 1))
done
if (( failed )); then
  echo "fuzzing found faults; inputs in $artifacts" >&2
  exit 1
fi
echo "fuzzing found no faults in ${#targets[@]} targets"
