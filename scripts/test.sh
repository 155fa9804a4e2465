#!/usr/bin/env bash
# Builds and runs every test with CTest, then builds the tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the unit, scenario, golden and end-to-end tests under them;
# last, every fuzz target for 10 seconds (scripts/fuzz.sh, clang, build-fuzz/).
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

TEST_PACKAGES=("${TARNIVE_BUILD_PACKAGES[@]}")
# The windows test: the cross compiler, 64-bit wine, a private Xvfb with Mesa's software GL, XTest.
TEST_PACKAGES+=(g++-mingw-w64-x86-64-posix wine wine64 xvfb libgl1-mesa-dri libxtst-dev)
# The end-to-end tests of the real desktop: XTest, XFixes and XRes for input and resource counts,
# openbox as a real window manager. The packaging test: dpkg-dev (dpkg-shlibdeps for the
# package's dependencies), file (which cpack's DEB generator runs), desktop-file-utils, lintian,
# and appstream (appstreamcli validates the metainfo).
TEST_PACKAGES+=(libxfixes-dev libxres-dev openbox dpkg-dev file desktop-file-utils lintian appstream)
# The desktops people run: the window managers and a compositing manager, each given a private
# session bus (dbus: xfwm4 needs its settings daemon, which the bus starts, and mutter a bus),
# xmodmap for a changed key map, weston with Xwayland for a Wayland session, and xscreensaver's
# session-bus service for the screen-saver inhibitor.
TEST_PACKAGES+=(xfwm4 mutter fluxbox icewm picom dbus x11-xserver-utils weston xwayland xscreensaver)
# The Wayland desktops people run, nested with Xwayland: KDE's compositor, sway and cage (mutter above).
# swayidle: an idle client of theirs, which the demo's idle inhibitor must hold off.
TEST_PACKAGES+=(kwin-wayland sway cage swayidle)
# The page's tests serve it with Python's web server (scripts/serve-web.sh).
TEST_PACKAGES+=(python3)
# The capture tool's flush before a rename is checked in its system calls.
TEST_PACKAGES+=(strace)
ensure_packages "${TEST_PACKAGES[@]}"
# The page's tests: Debian's emscripten (build-web.sh installs it), chromium, Node and puppeteer-core.
ensure_web_test_tools

jobs=$(nproc)

echo "== build (build/) and all tests"
configure_and_build build -DBUILD_TESTING=ON
# The windows test runs the .exe files from build-windows/.
./scripts/build-windows.sh
# The web tests serve the page from build-web/.
./scripts/build-web.sh
ctest --test-dir build --output-on-failure -j "$jobs" -LE web

echo "== the page (build-web/) in headless Chromium"
ctest --test-dir build --output-on-failure -j "$jobs" -L web

echo "== build with sanitizers (build-sanitize/) and the unit, scenario, golden and end-to-end tests"
configure_and_build build-sanitize -DBUILD_TESTING=ON -DTARNIVE_SANITIZE=ON
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L "unit|scenario|golden"
# Leak detection stays off for the real desktop: Mesa's GL keeps a few hundred bytes to the end of
# any process, ours or a bare GLX program.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L "e2e"

echo "== fuzz targets, 10 s each (build-fuzz/)"
./scripts/fuzz.sh 10
