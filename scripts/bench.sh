#!/usr/bin/env bash
# Builds the benchmarks (build-bench/, without tests) and runs them. Installs the Debian packages
# they need (Google Benchmark among them) when missing.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

ensure_packages g++ make cmake pkg-config libgl-dev libglu1-mesa-dev libbenchmark-dev

configure_and_build build-bench -DBUILD_TESTING=OFF

# The software part of one pass against the library calls it must make; its last line is
# "pass-vs-floor ratio: R".
echo "== software pass"
build-bench/bench/tarnive_pass_benchmark
