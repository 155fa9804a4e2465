#!/usr/bin/env bash
# Builds the demo and starts it on the user's Wayland desktop or X display (Escape or a mouse
# button ends it).
# With no display to show it on, it says so and writes an animated preview instead: a few seconds
# of the demo rendered by tarnive-capture with the pointer sweeping across the window.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

# Mesa's drivers for the GL on the display, xdpyinfo to find out whether there is one.
ensure_packages "${TARNIVE_BUILD_PACKAGES[@]}" libgl1-mesa-dri x11-utils
configure_and_build build -DBUILD_TESTING=OFF

# A Wayland compositor's socket (named, or wayland-0 in the runtime folder): the demo runs natively
# there (or through DISPLAY, where the compositor lacks what it needs).
wayland_socket=${WAYLAND_DISPLAY:-wayland-0}
case "$wayland_socket" in
  /*) ;;
  *) wayland_socket="${XDG_RUNTIME_DIR:-/nonexistent}/$wayland_socket" ;;
esac
if [ -S "$wayland_socket" ]; then
  echo "Starting the demo on the Wayland desktop: Escape or a mouse button ends it."
  exec ./build/tarnive
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting the demo on display $DISPLAY: Escape or a mouse button ends it."
  exec ./build/tarnive
fi

preview="$TARNIVE_ROOT/build/tarnive-preview.gif"
echo "No Wayland desktop or X display to show the demo on (DISPLAY='${DISPLAY:-}'); writing an animated preview instead."
# 150 passes, 6 seconds at 25 frames a second: the pointer crosses the 960x720 window at
# (480, 180) from its top-left towards its bottom-right; the title label follows it.
passes=150
pointer=()
for ((pass = 1; pass <= passes; pass++)); do
  x=$((520 + (pass - 1) * 880 / (passes - 1)))
  y=$((240 + (pass - 1) * 600 / (passes - 1)))
  pointer+=(--pointer "$x,$y@$pass")
done
./build/tarnive-capture "${pointer[@]}" --passes "$passes" --gif "$preview" >/dev/null
echo "The preview is in $preview"
