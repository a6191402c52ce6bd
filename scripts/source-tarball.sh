#!/usr/bin/env bash
# Makes the release's source tarball build/source/cavedart-<version>.tar.xz: the files of the last commit
# under cavedart-<version>/, dated as that commit, so two runs on one commit give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
version="$(sed -n 's/^project(cavedart VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="cavedart-$version"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "$0: note: the tarball holds the last commit, not the changes beside it" >&2
fi
mkdir -p build/source
# One thread, so the compressed stream does not depend on the machine's processors
git archive --format=tar --prefix="$name/" HEAD | xz -9 --threads=1 >"build/source/$name.tar.xz.part"
mv "build/source/$name.tar.xz.part" "build/source/$name.tar.xz"
echo "build/source/$name.tar.xz"
