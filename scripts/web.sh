#!/usr/bin/env bash
# Builds the game as a web page into build/web/page and serves it on http://127.0.0.1:8000 (--port N,
# --host ADDR: another port, another address of this machine, 0.0.0.0 for all); --no-serve only builds,
# --zip builds and names build/web/cavedart-web-<version>.zip, the page for a web host, index.html at its
# root (every build makes it).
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
  echo "build/web/cavedart-web-$version.zip"
fi
if ((serve)); then
  exec python3 - "$host" "$port" "$page" <<'PYTHON'
import errno, functools, http.server, socket, sys
host, port, page = sys.argv[1], int(sys.argv[2]), sys.argv[3]
class Server(http.server.ThreadingHTTPServer):
    address_family = socket.AF_INET6 if ':' in host else socket.AF_INET
try:
    server = Server((host, port), functools.partial(http.server.SimpleHTTPRequestHandler, directory=page))
except OSError as error:
    hint = ' (--port N takes another)' if error.errno == errno.EADDRINUSE else ''
    sys.exit(f"web.sh: cannot serve on {host} port {port}: {error.strerror}{hint}")
if host in ('0.0.0.0', '::'):
    print(f"Play at http://127.0.0.1:{port}/ here, or at this machine's address, port {port}, from another"
          " (Ctrl-C stops the server)", flush=True)
else:
    shown = f'[{host}]' if ':' in host else host
    print(f"Play at http://{shown}:{port}/ (Ctrl-C stops the server)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
fi
