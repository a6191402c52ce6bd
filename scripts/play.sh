#!/usr/bin/env bash
# Builds the game and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target cavedart
exec build/release/app/cavedart "$@"
