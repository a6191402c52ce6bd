#!/usr/bin/env bash
# Builds the game and starts it in this terminal (with --window, in a window of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
cmake --preset player >/dev/null
cmake --build --preset player --target cavedart
exec build/player/app/cavedart "$@"
