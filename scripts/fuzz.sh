#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) in
# _build/fuzz/ and runs each for SECONDS (default 60), or only the TARGETs
# named after it (scripts/fuzz.sh 600 karaoke caption), then prints per
# target the executions and the findings. Seeds come from the generated
# content of build/Kalvimo2017 when it exists. Findings are written to
# <build folder>/findings/<target>/ (emptied at the start of each run); the
# exit code is 1 when any target found something.
#   FUZZ_BUILD=DIR             another build folder
#   KALVIMO_FUZZ_CONTENT=DIR   another program folder for the seeds
#   FUZZ_JOBS=N                N targets at a time (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
build=${FUZZ_BUILD:-$root/_build/fuzz}
content=${KALVIMO_FUZZ_CONTENT:-$root/build/Kalvimo2017}
jobs=${FUZZ_JOBS:-1}
targets=(package ini description lrc ksc mp3 jpeg lottie karaoke caption lrc_overlay album)
if [ "$#" -gt 1 ]; then
  shift
  for t in "$@"; do
    [[ " ${targets[*]} " == *" $t "* ]] || { echo "no fuzz target $t (targets: ${targets[*]})" >&2; exit 2; }
  done
  targets=("$@")
fi

bash scripts/install-deps.sh
cmake -S . -B "$build" -DKALVIMO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKALVIMO_FUZZ_CONTENT="$content" >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t=$1 dir="$build/fuzz"
  local corpus="$build/corpus/$t" findings="$build/findings/$t"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  # New inputs go to the working corpus; the seeds stay as they were made.
  # -timeout catches hangs, -rss_limit_mb runaway memory.
  "$dir/fuzz_$t" "$corpus" "$dir/seeds/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 >"$build/logs/$t.log" 2>&1 || true
}

mkdir -p "$build/logs"
running=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for $seconds s"
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

failed=0
printf '\n%-12s %12s %10s %8s  %s\n' target executions exec/s corpus findings
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$build/corpus/$t" -type f | wc -l)
  found=$(find "$build/findings/$t" -type f | wc -l)
  summary=$(grep -m1 -E '^SUMMARY:|ERROR: libFuzzer|ERROR: AddressSanitizer|runtime error' "$log" || true)
  [ "$found" -gt 0 ] && failed=1
  printf '%-12s %12s %10s %8s  %s %s\n' "$t" "${execs:-?}" "${rate:-?}" "$corpus" "$found" "$summary"
done
echo "logs: $build/logs, findings: $build/findings"
exit "$failed"
