#!/usr/bin/env bash
# Builds the demo and starts it. Until the real desktop backend is built, it renders on the
# simulated desktop and says where the picture is.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

ensure_packages "${TARNIVE_BUILD_PACKAGES[@]}"
configure_and_build build -DBUILD_TESTING=OFF

picture="$TARNIVE_ROOT/build/tarnive.png"
./build/tarnive-capture --pointer 960,540 --passes 1 --png "$picture"
echo "The picture of the first frame is in $picture"
