#!/usr/bin/env bash
# Serves the built page's site (build-web/site/, or that of the build folder given, or a site folder
# given) on 127.0.0.1 and prints its address. Only the site's own files are served (the page's, and
# the demos in its demos/ folder), each from its precompressed copy when the browser accepts one;
# anything else is 404. The port is
# TARNIVE_WEB_PORT, or 8000; 0 picks a free one. Stop it with Ctrl+C.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$TARNIVE_ROOT"

# A build folder is served by its site/; a folder without one is taken as the site itself.
dir=${1:-build-web}
site=$dir/site
[ -d "$site" ] || site=$dir
if [ ! -f "$site/index.html" ] || [ ! -f "$site/tarnive.wasm" ]; then
  echo "error: no site in $site/; build the page first with ./scripts/build-web.sh" >&2
  exit 1
fi
command -v python3 >/dev/null 2>&1 || ensure_packages python3

exec python3 -u - "$site" "${TARNIVE_WEB_PORT:-8000}" <<'PY'
import email.utils, hashlib, http.server, os, sys, urllib.parse

directory, port = sys.argv[1], int(sys.argv[2])

types = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
         ".demo": "text/plain; charset=utf-8"}
# The precompressed copies, by preference.
encodings = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings the request accepts (a q of 0 refuses one)."""
    codings = set()
    for part in (header or "").split(","):
        name, _, parameters = part.strip().partition(";")
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key.strip() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            codings.add(name.strip().lower())
    return codings


def site_file(request_path):
    """The site's file a path names: one of its own files by name, in the site or a folder of it
    (demos/tour.demo), "/" its index; else None. No part of the name may be empty or begin with a
    dot, so nothing above the site (nor hidden in it) is reached."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(request_path).path)
    name = "index.html" if path == "/" else path[1:]
    parts = name.split("/")
    if "\\" in name or any(part == "" or part.startswith(".") for part in parts) or os.path.splitext(name)[1] not in types:
        return None
    full = os.path.join(directory, *parts)
    inside = os.path.realpath(full).startswith(os.path.realpath(directory) + os.sep)
    return full if inside and os.path.isfile(full) else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        full = site_file(self.path)
        if full is None:
            self.send_plain(404, b"Not found\n", body)
            return
        coding, chosen = None, full
        codings = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in encodings:
            if name in codings and os.path.isfile(full + suffix):
                coding, chosen = name, full + suffix
                break
        with open(chosen, "rb") as stream:
            content = stream.read()
        # The tag names the bytes sent: each coding of a file has its own.
        tag = '"%s"' % hashlib.sha256(content).hexdigest()[:32]
        unchanged = self.headers.get("If-None-Match") == tag
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", types[os.path.splitext(full)[1]])
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        # Asked again each time (a rebuilt page is never taken stale from the cache), answered 304
        # while unchanged; not no-store, which would keep the page out of the back/forward cache.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(chosen), usegmt=True))
        self.send_header("X-Content-Type-Options", "nosniff")
        if not unchanged:
            self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        if body and not unchanged:
            self.wfile.write(content)

    def send_plain(self, status, content, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(content)

    def log_message(self, format, *args):
        pass


try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
except OSError as error:
    sys.exit(f"error: cannot serve on 127.0.0.1 port {port} ({error.strerror}); "
             "set TARNIVE_WEB_PORT to another port, or 0 for a free one")
print(f"serving {directory}/ at http://127.0.0.1:{server.server_address[1]}/index.html", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
