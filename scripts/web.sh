#!/usr/bin/env bash
# Builds the game as a web page into build/web/page and serves it on http://localhost:8000
# (--no-serve: only builds).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
case "${1:-}" in
  "") ;;
  --no-serve) serve=0 ;;
  *) echo "usage: $0 [--no-serve]" >&2; exit 2 ;;
esac
scripts/install-deps.sh web
cmake --preset web >/dev/null
cmake --build --preset web
if ((serve)); then
  echo "Play at http://localhost:8000/ (Ctrl-C stops the server)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build/web/page
fi
