#!/usr/bin/env bash
# CI: the source tarball holds what a build needs: unpacked in an empty folder, away from this checkout,
# it builds with BUILD_TESTING=OFF.
set -euo pipefail
cd "$(dirname "$0")/.."
tarball="$(scripts/source-tarball.sh)"
ls -l "$tarball"
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
tar -xJf "$tarball" -C "$unpacked"
source_dir="$unpacked/$(basename "$tarball" .tar.xz)"
cmake -S "$source_dir" -B "$unpacked/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$unpacked/build"
