#!/usr/bin/env bash
# Builds everything and runs the whole test suite; with --native, all but the web page's tests, without
# installing Emscripten and Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") deps=test browser=ON ;;
  --native) deps=native browser=OFF ;;
  *) echo "usage: $0 [--native]" >&2; exit 2 ;;
esac
scripts/install-deps.sh "$deps"
cmake --preset release -DCAVEDART_BROWSER_TESTS="$browser"
cmake --build --preset release
ctest --preset release
