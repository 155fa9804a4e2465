#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-fuzz/) and runs each for SECONDS (default 60) from its seed inputs in fuzz/seeds/. Prints
# one line per target with its run count; on any finding it names the saved input and exits 1.
# New inputs, findings and logs stay in build-fuzz/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [SECONDS]" >&2
  exit 2
fi

ensure_packages "${TARNIVE_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
configure_and_build build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARNIVE_FUZZ=ON \
  -DBUILD_TESTING=OFF

# Every sanitizer report ends the target's process (the build has -fno-sanitize-recover=all); an
# input that runs 30 s is a hang and counts as a finding too.
export UBSAN_OPTIONS=print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
status=0
for seeds in fuzz/seeds/*/; do
  target=$(basename "$seeds")
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target/
  log=build-fuzz/fuzz-$target.log
  mkdir -p "$corpus" "$findings"
  result=0
  "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" "$seeds" >"$log" 2>&1 || result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  saved=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
  if [ "$result" -eq 0 ] && [ -z "$saved" ]; then
    echo "fuzz $target: ${runs:-0} runs, no finding"
  else
    echo "fuzz $target: ${runs:-0} runs, finding saved in ${saved:-(none; see $log)}, log $log"
    status=1
  fi
done
exit "$status"
