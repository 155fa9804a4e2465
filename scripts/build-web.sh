#!/usr/bin/env bash
# Builds the page into build-web/ (or the folder given): index.html, tarnive.js and tarnive.wasm, and
# the site, build-web/site/: only those three and the tour to play (demos/tour.demo), each with a
# .gz and a .br copy (what a host serves).
# Installs Debian's emscripten when it is missing; it works offline with its prebuilt libraries.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

out=${1:-build-web}
ensure_packages emscripten cmake make gzip brotli
# emcc runs its JavaScript tools with whichever node is first on the path; one that is not
# Debian's does not see Debian's node modules (acorn among them) without this.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
# emcmake tells its own command line on standard error: keep that for a failure.
configure_log=$(mktemp)
if ! emcmake cmake -S "$TARNIVE_ROOT" -B "$out" >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  rm -f "$configure_log"
  exit 1
fi
rm -f "$configure_log"
cmake --build "$out" -j "$(nproc)"
node --check "$out/tarnive.js"
echo "page built: $out/index.html, $out/tarnive.js, $out/tarnive.wasm; the site in $out/site/"
