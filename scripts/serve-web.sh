#!/usr/bin/env bash
# Serves the built page (build-web/, or the folder given) on 127.0.0.1 and prints its address.
# The port is TARNIVE_WEB_PORT, or 8000; 0 picks a free one. Stop it with Ctrl+C.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

dir=${1:-build-web}
if [ ! -f "$dir/index.html" ] || [ ! -f "$dir/tarnive.wasm" ]; then
  echo "error: no page in $dir/; build it first with ./scripts/build-web.sh" >&2
  exit 1
fi
command -v python3 >/dev/null 2>&1 || ensure_packages python3

exec python3 -u - "$dir" "${TARNIVE_WEB_PORT:-8000}" <<'PY'
import functools, http.server, sys

directory, port = sys.argv[1], int(sys.argv[2])

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def end_headers(self):
        # A rebuilt page is fetched afresh, never taken from the browser's cache.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass

try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory))
except OSError as error:
    sys.exit(f"error: cannot serve on 127.0.0.1 port {port} ({error.strerror}); "
             "set TARNIVE_WEB_PORT to another port, or 0 for a free one")
print(f"serving {directory}/ at http://127.0.0.1:{server.server_address[1]}/index.html", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
