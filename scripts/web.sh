#!/usr/bin/env bash
# Builds the game as a web page into build/web/page and serves it on http://127.0.0.1:8000 (--port N,
# --host ADDR: another port, another address of this machine, 0.0.0.0 for all); --no-serve only builds,
# --zip makes build/web/cavedart-web-<version>.zip for a web host, with index.html at its root.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
  echo "usage: $0 [--port N] [--host ADDR] | --no-serve | --zip" >&2
  exit 2
}
serve=1 zip=0 host=127.0.0.1 port=8000
while (($#)); do
  case "$1" in
    --no-serve) serve=0 ;;
    --zip) serve=0 zip=1 ;;
    --port | --host)
      (($# >= 2)) || usage
      if [ "$1" = --port ]; then port="$2"; else host="$2"; fi
      shift ;;
    *) usage ;;
  esac
  shift
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "$0: --port takes a port number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi
scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web
page=build/web/page
if ((zip)); then
  version="$(sed -n 's/^project(cavedart VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  archive="build/web/cavedart-web-$version.zip"
  # The page's files as a host unpacks them: the ones its service worker keeps, and the worker, dated by
  # the release (as the package is) and readable by all, whatever the umask, so every build of one
  # commit gives the same bytes. The compressed copies stay out, for a host compresses what it sends.
  released="$(sed -n "s/^## \[${version//./\\.}\] - \([0-9-]*\)$/\1/p" CHANGELOG.md)"
  python3 - "$page" "$archive" "${released:-1980-01-01}" <<'PYTHON'
import os, re, sys, zipfile
page, archive, released = sys.argv[1], sys.argv[2], sys.argv[3]
date = tuple(int(part) for part in released.split('-')) + (0, 0, 0)
with open(os.path.join(page, 'service_worker.js'), encoding='utf-8') as worker:
    kept = re.search(r"const pageFiles = '([^']*)'", worker.read())
if not kept:
    sys.exit('web.sh: the service worker names no files')
names = sorted(kept.group(1).split() + ['service_worker.js'])
with zipfile.ZipFile(archive + '.part', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as zipped:
    for name in names:
        entry = zipfile.ZipInfo(name, date)
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(page, name), 'rb') as file:
            zipped.writestr(entry, file.read())
os.replace(archive + '.part', archive)
PYTHON
  echo "$archive"
fi
if ((serve)); then
  exec python3 - "$host" "$port" "$page" <<'PYTHON'
import functools, http.server, socket, sys
host, port, page = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6 if ':' in host else socket.AF_INET
try:
    server = Server((host, port), functools.partial(http.server.SimpleHTTPRequestHandler, directory=page))
except OSError as error:
    sys.exit(f"web.sh: cannot serve on {host} port {port}: {error.strerror} (--port N takes another)")
shown = f'[{host}]' if ':' in host else host
print(f"Play at http://{shown}:{port}/ (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
fi
