#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time from its committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
# clang-16 and its libFuzzer runtime come with the "ci" group, the libraries the build finds with "play"
scripts/install-deps.sh play
scripts/install-deps.sh ci
seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "tests/fuzz/corpus/$name"
done
