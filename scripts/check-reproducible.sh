#!/usr/bin/env bash
# CI: the Debian package and the source tarball are the same bytes from two clones of the last commit
# at different paths, built under umasks 022 and 077 with other time zones and locales; neither
# package's program holds its clone's path.
set -euo pipefail
cd "$(dirname "$0")/.."
commit="$(git rev-parse HEAD)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# CLONE UMASK TZ LANG: the package and the tarball built there, and their hashes in CLONE.sums
build_in() {
  local clone="$1"
  mkdir -p "$(dirname "$clone")"
  (
    umask "$2"
    git clone --quiet --no-checkout . "$clone"
    git -C "$clone" checkout --quiet --detach "$commit"
    cd "$clone"
    export TZ="$3" LANG="$4" LC_ALL="$4"
    scripts/package.sh >/dev/null
    scripts/source-tarball.sh >/dev/null
    dpkg-deb --fsys-tarfile build/package/cavedart_*.deb | tar -xO ./usr/games/cavedart >program
    if grep -qF "$clone" program; then
      echo "the program built in $clone holds that path" >&2
      exit 1
    fi
    cd build
    sha256sum package/cavedart_*.deb source/cavedart-*.tar.xz
  ) >"$clone.sums"
}
build_in "$work/a" 022 UTC C.UTF-8
build_in "$work/second/clone/b" 077 Pacific/Kiritimati POSIX
cat "$work/a.sums"
if ! diff "$work/a.sums" "$work/second/clone/b.sums"; then
  echo "two builds of $commit differ" >&2
  exit 1
fi
