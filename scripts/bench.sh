#!/usr/bin/env bash
# Builds the benchmarks (build-bench/, without tests) and runs them. Installs the Debian packages
# they need (Google Benchmark among them) when missing.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

ensure_packages "${TARNIVE_BUILD_PACKAGES[@]}" libbenchmark-dev

configure_and_build build-bench -DBUILD_TESTING=OFF

# The software part of one pass against the library calls it must make; its last line is
# "pass-vs-floor ratio: R".
echo "== software pass"
pass_output=$(mktemp)
build-bench/bench/tarnive_pass_benchmark | tee "$pass_output"
pass_ratio_line=$(tail -n 1 "$pass_output")
rm -f "$pass_output"

# The real pass and an F-key rebuild on the real desktop layer, on an Xvfb of its own, each against
# its bare GL/GLX floor measured in the same run; its lines include
# "present-vs-bare ratio at scale S: R" and "rebuild-vs-bare ratio at scale S: R" (both loops
# unpaced). Then both loops paced to the display's refresh as SwapBuffers paces them (60 Hz on
# Xvfb): "paced cores at scale S: C" (the process's CPU time per second over 5 s, the layer
# choosing the presenter: plain pixels where GL is Mesa's software rasterizer, as here),
# "paced server cores at scale S: C" (this Xvfb's CPU time over the same seconds), the same two
# with each presenter asked for ("paced cores at scale S (gl): C", "... (pixels): C"),
# "paced frame interval p99 at scale S: MS" and "paced-vs-bare cost ratio at scale S: R"; last,
# "paced frames a second at 144 Hz at scale 5: F" (and "(gl)", "(pixels)"), with the screen given
# a 144 Hz RandR mode for those runs.
echo "== present and rebuild (platform/x11, on a private Xvfb)"
ensure_packages xvfb libgl1-mesa-dri libx11-dev libxi-dev libxrandr-dev libxss-dev libxtst-dev
present_display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 3>"$present_display_file" >/dev/null 2>&1 &
present_xvfb=$!
trap 'kill "$present_xvfb" 2>/dev/null || true; rm -f "$present_display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$present_display_file" ] && break
  sleep 0.1
done
DISPLAY=":$(tr -d '\n' <"$present_display_file")" TARNIVE_BENCH_SERVER_PID=$present_xvfb \
  build-bench/bench/present/tarnive_present_benchmark

# A million passes of the whole program on the simulated desktop with a rebuild at every
# thousandth: its lines are "allocations per pass: N (...)" and the resident memory over the first
# and the last hundred thousand passes.
echo "== soak (platform/sim)"
build-bench/bench/tarnive_soak

# The page (platform/web) in headless Chromium at scales 1, 3 and 5 against a bare page that only
# presents a canvas each animation frame; its lines include "web-vs-bare ratio at scale S: R", then
# the CPU of all the browser's processes over wall time with the page paced by animation frames,
# read from /proc over 3 s: "web paced cores at scale S: C" through the way the page chose (the 2D
# canvas over Chromium's SwiftShader), "web paced cores at scale S (pixels): C" and "... (gl): C"
# through each way as the address asks; last the page's download size with gzip.
echo "== the page in headless Chromium (build-bench-web/)"
ensure_web_test_tools
./scripts/build-web.sh build-bench-web >/dev/null
node bench/web/web_benchmark.js build-bench-web

# A demo shipped in bench/ played back unpaced by the real program on the Xvfb above; its line is
# "timedemo: N frames in S s: F fps (frame ms p50 A, p99 B, max C)".
echo "== timedemo (platform/x11, bench/tour.demo)"
TARNIVE_BACKEND=x11 DISPLAY=":$(tr -d '\n' <"$present_display_file")" build-bench/tarnive --timedemo bench/tour.demo

# The real program as a native Wayland client of sway without Xwayland, nested in an Xvfb of its
# own, presenting through wl_shm (TARNIVE_PRESENT=pixels) paced by the frame callbacks: its lines
# are "wayland paced cores at scale S: C" (the process's CPU time per second over 5 s) for S = 1,
# 3 and 5. sway runs unprivileged in namespaces of its own, which needs root.
echo "== wayland paced (platform/wayland, sway on a private Xvfb)"
ensure_packages sway xvfb libgtest-dev libpng-dev
build-bench/bench/wayland/tarnive_wayland_paced_benchmark

# The pointer's latency, paced, on the Xvfb above: XTest moves at random times against the first
# swap whose frame was drawn with the moved pointer (bench/present/pointer_latency_benchmark.cpp
# says how a frame is known to show it); its lines are "pointer latency p50 at scale S: MS",
# "pointer latency p95 at scale S: MS" and "paced frame interval p99 with pointer moves at scale S: MS".
echo "== pointer latency, paced (platform/x11, on the Xvfb above)"
DISPLAY=":$(tr -d '\n' <"$present_display_file")" build-bench/bench/present/tarnive_pointer_latency_benchmark

# The software pass's ratio once more, so that it stays the last line of the whole run.
echo "$pass_ratio_line"
