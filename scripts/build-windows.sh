#!/usr/bin/env bash
# Cross-builds the Windows programs with Debian's mingw-w64: build-windows/tarnive.exe (the program
# on the system's own windowing and OpenGL) and build-windows/tarnive-capture.exe (the capture tool
# on the simulated desktop, a console program). Installs the cross compiler when it is missing.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

# The capture tool's PNG encoder is the same stb_image_write header as in the Linux build.
TARNIVE_WINDOWS_PACKAGES=(make cmake g++-mingw-w64-x86-64-posix libstb-dev)
ensure_packages "${TARNIVE_WINDOWS_PACKAGES[@]}"

echo "== cross build for Windows (build-windows/)"
configure_and_build build-windows -DCMAKE_TOOLCHAIN_FILE="$TARNIVE_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DBUILD_TESTING=OFF
ls -l build-windows/tarnive.exe build-windows/tarnive-capture.exe
